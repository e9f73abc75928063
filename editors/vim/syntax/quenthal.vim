" Vim syntax file for QUENTHAL.
"
" Keywords match as exact, case-sensitive prefixes of what follows, with or
" without blanks in between, so one word means different things in
" different places: NOT is the assignment after IS and the start of a local
" variable elsewhere, and any word after a comma in a list is a label. The
" highlighting therefore follows the grammar: every step of an item is a
" transparent match that names the steps that may follow it (nextgroup), and
" paints its words through one of the highlight groups at the end. Where a
" step does not match, the item is read no further, as QUENTHAL reads it.

if exists('b:current_syntax')
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

syntax case match
" Whether a word is a label or a keyword depends on all that comes before.
syntax sync fromstart

" Blanks: space, tab, carriage return, line feed and U+0D00 to U+0D7F.
let s:blanks = '\_[ \t\r\u0d00-\u0d7f]*'
let s:identifier = '[A-Za-z][A-Za-z0-9]*'
" Where an item may begin: not inside a word.
let s:itemStart = '[A-Za-z0-9]\@1<!'

" s:Step(group, painter, pattern, next): one step of an item; `next` names
" the steps that may follow. A contained step may begin with blanks, since
" nextgroup skips only spaces, tabs and line ends.
function! s:Step(group, painter, pattern, next, ...) abort
  let l:top = a:0 > 0 && a:1
  let l:command = 'syntax match ' . a:group . (l:top ? '' : ' contained') . ' transparent keepend'
  let l:command .= ' #\Z' . (l:top ? '' : s:blanks) . a:pattern . '# contains=' . a:painter
  if a:next !=# ''
    let l:command .= ' nextgroup=' . a:next . ' skipwhite skipnl skipempty'
  endif
  execute l:command
endfunction

" s:NamedOperand(group, next) and s:Operand(group, next): the steps of an
" operand; each kind paints in a group of its own. The alternatives are in
" QUENTHAL's order: IGNORED before IGNORE, and NOT before NOTHING (NOT
" followed by HING is no local variable, so NOTHING is then read).
function! s:NamedOperand(group, next) abort
  call s:Step(a:group, 'quenthalAccumulator', '\%(IGNORED\|IGNORE\)', a:next)
  call s:Step(a:group, 'quenthalLocalVariable', 'NOT' . s:blanks . '\%(ANYTHING\|\d\+\)', a:next)
  call s:Step(a:group, 'quenthalMemory', 'NOTHING', a:next)
  call s:Step(a:group, 'quenthalRandom', 'ANYTHING', a:next)
endfunction

function! s:Operand(group, next) abort
  call s:NamedOperand(a:group, a:next)
  call s:Step(a:group, 'quenthalNumber', '\d\+', a:next)
endfunction

" Function declaration:
"   NAME IS A FUNCTION OF (NO | n) (PARAMETERS | PARAMETER) THAT IMPLEMENTS LABEL
" The name is an identifier only where the declaration follows it.
call s:Step('quenthalDeclaration', 'quenthalFunctionName',
      \ s:itemStart . '\%(' . s:identifier . '\)\@>\ze' . s:blanks . 'IS' . s:blanks . 'A'
      \ . s:blanks . 'FUNCTION' . s:blanks . 'OF', 'quenthalDeclarationHead', 1)
call s:Step('quenthalDeclarationHead', 'quenthalFunctionKeyword',
      \ 'IS' . s:blanks . 'A' . s:blanks . 'FUNCTION' . s:blanks . 'OF', 'quenthalParameterCount')
call s:Step('quenthalParameterCount', 'quenthalFunctionKeyword', 'NO', 'quenthalParameters')
call s:Step('quenthalParameterCount', 'quenthalNumber', '\d\+', 'quenthalParameters')
" PARAMETERS before PARAMETER, or the S would be left over.
call s:Step('quenthalParameters', 'quenthalFunctionKeyword', '\%(PARAMETERS\|PARAMETER\)',
      \ 'quenthalImplements')
call s:Step('quenthalImplements', 'quenthalFunctionKeyword', 'THAT' . s:blanks . 'IMPLEMENTS',
      \ 'quenthalImplementingLabel')
call s:Step('quenthalImplementingLabel', 'quenthalLabel', s:identifier, '')

" Local-variable declaration: IT USES (NO | n) LOCAL (VARIABLES | VARIABLE)
call s:Step('quenthalLocals', 'quenthalLocalsKeyword', s:itemStart . 'IT' . s:blanks . 'USES',
      \ 'quenthalLocalCount', 1)
call s:Step('quenthalLocalCount', 'quenthalLocalsKeyword', 'NO', 'quenthalLocalsTail')
call s:Step('quenthalLocalCount', 'quenthalNumber', '\d\+', 'quenthalLocalsTail')
call s:Step('quenthalLocalsTail', 'quenthalLocalsKeyword',
      \ 'LOCAL' . s:blanks . '\%(VARIABLES\|VARIABLE\)', '')

" Labeled statement: THE STATEMENT statement IS LABELED LABEL
call s:Step('quenthalFrame', 'quenthalFrameKeyword', s:itemStart . 'THE' . s:blanks . 'STATEMENT',
      \ 'quenthalForm', 1)
call s:Step('quenthalFrameTail', 'quenthalFrameKeyword', 'IS' . s:blanks . 'LABELED',
      \ 'quenthalStatementLabel')
call s:Step('quenthalStatementLabel', 'quenthalLabel', s:identifier, '')

" The statement forms. The operator form: named-operand IS operator operand,
" where the first operator that matches is taken (<= before <, >= before >).
call s:NamedOperand('quenthalForm', 'quenthalOperatorStep')
call s:Step('quenthalOperatorStep', 'quenthalOperator',
      \ 'IS' . s:blanks . '\%(NOT\|<=\|<\|>=\|>\|!=\|==\|+\|-\|\*\|/\|%\)', 'quenthalValue')
call s:Operand('quenthalValue', 'quenthalFrameTail')

" STATING and COMING FROM: labels separated by commas. After a comma any
" word is one more label, IS included.
call s:Step('quenthalForm', 'quenthalStatementKeyword', 'STATING', 'quenthalListLabel')
call s:Step('quenthalForm', 'quenthalStatementKeyword', 'COMING' . s:blanks . 'FROM',
      \ 'quenthalListLabel')
call s:Step('quenthalListLabel', 'quenthalLabel', s:identifier,
      \ 'quenthalListComma,quenthalFrameTail')
call s:Step('quenthalListComma', 'quenthalComma', ',', 'quenthalListLabel')

" CALLING name operand...
call s:Step('quenthalForm', 'quenthalStatementKeyword', 'CALLING', 'quenthalCallee')
call s:Step('quenthalCallee', 'quenthalFunctionName', s:identifier,
      \ 'quenthalArgument,quenthalFrameTail')
call s:Operand('quenthalArgument', 'quenthalArgument,quenthalFrameTail')

" GOING FROM label TO n
call s:Step('quenthalForm', 'quenthalStatementKeyword', 'GOING' . s:blanks . 'FROM',
      \ 'quenthalGoingLabel')
call s:Step('quenthalGoingLabel', 'quenthalLabel', s:identifier, 'quenthalGoingTo')
call s:Step('quenthalGoingTo', 'quenthalStatementKeyword', 'TO', 'quenthalGoingTarget')
call s:Step('quenthalGoingTarget', 'quenthalNumber', '\d\+', 'quenthalFrameTail')

" THAT RETURNS operand, READING named-operand
call s:Step('quenthalForm', 'quenthalStatementKeyword', 'THAT' . s:blanks . 'RETURNS',
      \ 'quenthalValue')
call s:Step('quenthalForm', 'quenthalStatementKeyword', 'READING', 'quenthalTarget')
call s:NamedOperand('quenthalTarget', 'quenthalFrameTail')

" SAYING operand [AS CHAR], SAYING "text": the text runs to the next double
" quote, line ends included, and has no escapes.
call s:Step('quenthalForm', 'quenthalStatementKeyword', 'SAYING',
      \ 'quenthalSayValue,quenthalSayText')
call s:Operand('quenthalSayValue', 'quenthalSayAs,quenthalFrameTail')
call s:Step('quenthalSayAs', 'quenthalStatementKeyword', 'AS' . s:blanks . 'CHAR',
      \ 'quenthalFrameTail')
call s:Step('quenthalSayText', 'quenthalText', '"\_[^"]*"', 'quenthalFrameTail')

" The painters: each paints the words of the step that contains it.
let s:word = '[^ \t\r\u0d00-\u0d7f]\+'
for s:group in ['quenthalFunctionKeyword', 'quenthalLocalsKeyword', 'quenthalFrameKeyword',
      \ 'quenthalStatementKeyword', 'quenthalOperator', 'quenthalAccumulator',
      \ 'quenthalLocalVariable', 'quenthalMemory', 'quenthalRandom', 'quenthalNumber',
      \ 'quenthalFunctionName', 'quenthalLabel', 'quenthalComma']
  execute 'syntax match' s:group 'contained #\Z' . s:word . '#'
endfor
unlet s:group
syntax match quenthalText contained #\Z"\_[^"]*"#

" Every item ends with a full stop.
syntax match quenthalEnd #\.#

highlight default link quenthalFunctionKeyword Structure
highlight default link quenthalLocalsKeyword StorageClass
highlight default link quenthalFrameKeyword PreProc
highlight default link quenthalStatementKeyword Statement
highlight default link quenthalOperator Operator
highlight default link quenthalOperand Identifier
highlight default link quenthalAccumulator quenthalOperand
highlight default link quenthalLocalVariable quenthalOperand
highlight default link quenthalMemory quenthalOperand
highlight default link quenthalRandom quenthalOperand
highlight default link quenthalNumber Number
highlight default link quenthalFunctionName Function
highlight default link quenthalLabel Label
highlight default link quenthalText String
highlight default link quenthalComma Delimiter
highlight default link quenthalEnd Delimiter

delfunction s:Step
delfunction s:NamedOperand
delfunction s:Operand

let b:current_syntax = 'quenthal'

let &cpo = s:cpo_save
unlet s:cpo_save
