" Loaded by vim_syntax_test.sh with highlight.qnt open: compares the syntax
" group at chosen places with the table below and writes one line for each
" difference to the file named by g:result (an empty file: all agree).
"
" Each row: line, byte column, the text that starts there, and the group that
" every non-blank byte of that text must have ('' for none: the item is read
" no further there). The text guards the row against a shifted column.
let s:expected = [
      \ [1, 1, 'MAIN', 'quenthalFunctionName'],
      \ [1, 6, 'IS', 'quenthalFunctionKeyword'],
      \ [1, 11, 'FUNCTION', 'quenthalFunctionKeyword'],
      \ [1, 23, 'NO', 'quenthalFunctionKeyword'],
      \ [1, 26, 'PARAMETERS', 'quenthalFunctionKeyword'],
      \ [1, 42, 'IMPLEMENTS', 'quenthalFunctionKeyword'],
      \ [1, 53, 'BODY', 'quenthalLabel'],
      \ [1, 57, '.', 'quenthalEnd'],
      \ [2, 23, '3', 'quenthalNumber'],
      \ [2, 25, 'PARAMETER', 'quenthalFunctionKeyword'],
      \ [2, 51, 'SORTBODY', 'quenthalLabel'],
      \ [3, 1, 'IT', 'quenthalLocalsKeyword'],
      \ [3, 4, 'USES', 'quenthalLocalsKeyword'],
      \ [3, 9, '10', 'quenthalNumber'],
      \ [3, 12, 'LOCAL', 'quenthalLocalsKeyword'],
      \ [3, 18, 'VARIABLES', 'quenthalLocalsKeyword'],
      \ [4, 9, 'NO', 'quenthalLocalsKeyword'],
      \ [4, 18, 'VARIABLE', 'quenthalLocalsKeyword'],
      \ [5, 1, 'THE', 'quenthalFrameKeyword'],
      \ [5, 5, 'STATEMENT', 'quenthalFrameKeyword'],
      \ [5, 15, 'NOT 0', 'quenthalLocalVariable'],
      \ [5, 21, 'IS', 'quenthalOperator'],
      \ [5, 24, 'NOT', 'quenthalOperator'],
      \ [5, 28, '1', 'quenthalNumber'],
      \ [5, 30, 'IS', 'quenthalFrameKeyword'],
      \ [5, 33, 'LABELED', 'quenthalFrameKeyword'],
      \ [5, 41, 'FIRST', 'quenthalLabel'],
      \ [6, 15, 'IGNORED', 'quenthalAccumulator'],
      \ [6, 26, 'NOT', 'quenthalOperator'],
      \ [6, 30, 'NOTHING', 'quenthalMemory'],
      \ [7, 15, 'NOTHING', 'quenthalMemory'],
      \ [7, 30, 'ANYTHING', 'quenthalRandom'],
      \ [8, 15, 'IGNORE', 'quenthalAccumulator'],
      \ [8, 25, '<=', 'quenthalOperator'],
      \ [8, 28, 'NOT ANYTHING', 'quenthalLocalVariable'],
      \ [9, 15, 'ANYTHING', 'quenthalRandom'],
      \ [9, 27, '<', 'quenthalOperator'],
      \ [10, 26, '>=', 'quenthalOperator'],
      \ [11, 26, '>', 'quenthalOperator'],
      \ [12, 26, '!=', 'quenthalOperator'],
      \ [13, 26, '==', 'quenthalOperator'],
      \ [14, 26, '+', 'quenthalOperator'],
      \ [15, 26, '-', 'quenthalOperator'],
      \ [16, 26, '*', 'quenthalOperator'],
      \ [17, 26, '/', 'quenthalOperator'],
      \ [18, 26, '%', 'quenthalOperator'],
      \ [18, 28, '3', 'quenthalNumber'],
      \ [19, 15, 'STATING', 'quenthalStatementKeyword'],
      \ [19, 23, 'DONE', 'quenthalLabel'],
      \ [19, 27, ',', 'quenthalComma'],
      \ [19, 38, 'HELLO', 'quenthalLabel'],
      \ [19, 44, 'IS', 'quenthalFrameKeyword'],
      \ [19, 55, 'GREET', 'quenthalLabel'],
      \ [20, 15, 'COMING', 'quenthalStatementKeyword'],
      \ [20, 22, 'FROM', 'quenthalStatementKeyword'],
      \ [20, 27, 'ENTRY1', 'quenthalLabel'],
      \ [20, 35, 'ENTRY0', 'quenthalLabel'],
      \ [21, 15, 'CALLING', 'quenthalStatementKeyword'],
      \ [21, 23, 'SORT', 'quenthalFunctionName'],
      \ [21, 28, '99', 'quenthalNumber'],
      \ [21, 33, 'NOT 2', 'quenthalLocalVariable'],
      \ [21, 39, 'IGNORED', 'quenthalAccumulator'],
      \ [21, 50, 'LABELED', 'quenthalFrameKeyword'],
      \ [22, 23, 'SETUP', 'quenthalFunctionName'],
      \ [22, 29, 'IS', 'quenthalFrameKeyword'],
      \ [23, 15, 'GOING', 'quenthalStatementKeyword'],
      \ [23, 26, 'GREET', 'quenthalLabel'],
      \ [23, 32, 'TO', 'quenthalStatementKeyword'],
      \ [23, 35, '0', 'quenthalNumber'],
      \ [23, 48, 'ENTRY0', 'quenthalLabel'],
      \ [24, 15, 'THAT', 'quenthalStatementKeyword'],
      \ [24, 20, 'RETURNS', 'quenthalStatementKeyword'],
      \ [24, 28, 'IGNORED', 'quenthalAccumulator'],
      \ [25, 15, 'READING', 'quenthalStatementKeyword'],
      \ [25, 23, 'NOT 0', 'quenthalLocalVariable'],
      \ [26, 15, 'SAYING', 'quenthalStatementKeyword'],
      \ [26, 22, 'NOT ANYTHING', 'quenthalLocalVariable'],
      \ [27, 22, 'ANYTHING', 'quenthalRandom'],
      \ [28, 22, '10', 'quenthalNumber'],
      \ [28, 25, 'AS', 'quenthalStatementKeyword'],
      \ [28, 28, 'CHAR', 'quenthalStatementKeyword'],
      \ [28, 44, 'NEWLINE', 'quenthalLabel'],
      \ [29, 22, '"Hello. IS LABELED, NOT 1"', 'quenthalText'],
      \ [29, 49, 'IS', 'quenthalFrameKeyword'],
      \ [29, 60, 'HELLO', 'quenthalLabel'],
      \ [30, 22, '""', 'quenthalText'],
      \ [30, 36, 'EMPTY', 'quenthalLabel'],
      \ [31, 22, '"two', 'quenthalText'],
      \ [32, 1, 'lines"', 'quenthalText'],
      \ [32, 8, 'IS', 'quenthalFrameKeyword'],
      \ [32, 19, 'TWO', 'quenthalLabel'],
      \ [34, 3, 'STATING', 'quenthalStatementKeyword'],
      \ [35, 5, 'THIRD', 'quenthalLabel'],
      \ [35, 10, ',', 'quenthalComma'],
      \ [36, 5, 'SECOND', 'quenthalLabel'],
      \ [36, 12, 'IS', 'quenthalFrameKeyword'],
      \ [37, 3, 'LABELED', 'quenthalFrameKeyword'],
      \ [37, 11, 'SPLIT', 'quenthalLabel'],
      \ [38, 15, 'IGNORED', 'quenthalAccumulator'],
      \ [38, 22, 'IS+', 'quenthalOperator'],
      \ [38, 25, '1', 'quenthalNumber'],
      \ [38, 26, 'ISLABELED', 'quenthalFrameKeyword'],
      \ [38, 36, 'PACKED', 'quenthalLabel'],
      \ [39, 15, 'NOT3', 'quenthalLocalVariable'],
      \ [39, 23, 'NOT', 'quenthalOperator'],
      \ [39, 26, 'ANYTHING', 'quenthalRandom'],
      \ [40, 20, 'NOPARAMETERS', 'quenthalFunctionKeyword'],
      \ [41, 26, 'NOT', 'quenthalOperator'],
      \ [41, 29, 'HING', ''],
      \ [41, 37, 'LABELED', ''],
      \ [42, 26, '<', 'quenthalOperator'],
      \ [42, 28, '= 3', ''],
      \ [43, 26, 'B', 'quenthalLabel'],
      \ [43, 29, 'IS', 'quenthalLabel'],
      \ [43, 32, 'LABELED', ''],
      \ [44, 23, '5', ''],
      \ [44, 25, 'IS', ''],
      \ [45, 22, '10', 'quenthalNumber'],
      \ [45, 25, 'AS', ''],
      \ [46, 26, 'GREETTO', 'quenthalLabel'],
      \ [46, 34, '0', ''],
      \ [47, 1, 'MAINIS', ''],
      \ [47, 10, 'FUNCTION', ''],
      \ [48, 1, 'the', ''],
      \ [48, 15, 'saying', ''],
      \ [49, 15, 'SAYIN', 'quenthalStatementKeyword'],
      \ [49, 24, 'NOT 1', 'quenthalLocalVariable'],
      \ [49, 32, 'IS', 'quenthalFrameKeyword'],
      \ [49, 43, 'MALAYALAM', 'quenthalLabel'],
      \ ]

let s:failures = []
if &filetype !=# 'quenthal'
  call add(s:failures, 'the file type is "' . &filetype . '", not quenthal')
endif
for [s:line, s:column, s:text, s:group] in s:expected
  let s:found = strpart(getline(s:line), s:column - 1, len(s:text))
  if s:found !=# s:text
    call add(s:failures, printf('%d:%d: the table expects "%s" here, the line has "%s"',
          \ s:line, s:column, s:text, s:found))
    continue
  endif
  for s:i in range(len(s:text))
    if s:text[s:i] =~# '[ \t]'
      continue
    endif
    let s:got = synIDattr(synID(s:line, s:column + s:i, 1), 'name')
    if s:got !=# s:group
      call add(s:failures, printf('%d:%d: "%s" is in group "%s", expected "%s"',
            \ s:line, s:column + s:i, s:text, s:got, s:group))
      break
    endif
  endfor
endfor
call writefile(s:failures, g:result)
