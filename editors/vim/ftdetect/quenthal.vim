" QUENTHAL source files.
autocmd BufNewFile,BufRead *.qnt setfiletype quenthal
