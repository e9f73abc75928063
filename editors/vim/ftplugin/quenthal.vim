" QUENTHAL source files are UTF-16LE with a byte-order mark. Vim recognises
" such a file by its mark and writes it back the same way by itself; a new
" file is given that encoding here, so that QUENTHAL can read what is written.

if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1
" A missing line end at the end of the file stays missing, so that a file
" is written back byte for byte.
setlocal nofixendofline
let b:undo_ftplugin = 'setlocal fixendofline<'

if &encoding !=# 'utf-8'
  " Vim holds the text in 'encoding': with any other, characters a source
  " may contain are lost on the way in and the file is not read as UTF-16LE.
  echohl WarningMsg
  echomsg "quenthal: 'encoding' is " . &encoding . ', so this UTF-16LE file is not read as such: put "set encoding=utf-8" at the top of your vimrc'
  echohl None
elseif !filereadable(expand('%:p')) && line('$') == 1 && getline(1) ==# ''
  setlocal fileencoding=utf-16le bomb
endif
