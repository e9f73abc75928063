-- Run by nvim_lsp_test.sh: Neovim's own LSP client on a source, through the
-- configuration in editors/nvim. Each check waits for the thing it looks
-- for; the long waits only guard against a hang.
local server, plugin, config, source = unpack(_G.quenthal_test_args)
local hang_guard = 60000
local failures = 0

local function check(ok, what)
  if not ok then
    failures = failures + 1
    io.stderr:write('nvim_lsp_test: ' .. what .. '\n')
  end
  return ok
end

vim.opt.runtimepath:prepend(plugin)
vim.cmd('filetype plugin on')
dofile(config).setup({ cmd = { server } })
vim.cmd('edit ' .. vim.fn.fnameescape(source))
check(vim.bo.filetype == 'quenthal', 'the file type is ' .. vim.bo.filetype)

-- The diagnostics: the compiler's words at the compiler's place.
vim.wait(hang_guard, function() return #vim.diagnostic.get(0) > 0 end, 20)
local diagnostics = vim.diagnostic.get(0)
check(#diagnostics == 1, 'expected one diagnostic, got ' .. #diagnostics)
if diagnostics[1] then
  local d = diagnostics[1]
  -- The note's suggestion is in the message: this Neovim shows no relatedInformation.
  check(d.message == 'in function MAIN, statement GREET states DONEE, but no statement of MAIN is labeled DONEE'
                     .. '; did you mean DONE, declared here',
        'the diagnostic says: ' .. d.message)
  check(d.lnum == 4 and d.col == 22, 'the diagnostic is at ' .. d.lnum .. ':' .. d.col)
  check(d.severity == vim.diagnostic.severity.ERROR, 'the diagnostic is no error')
end

-- Go to definition from the label after GOING FROM (line 6, "GREET").
vim.api.nvim_win_set_cursor(0, { 6, 26 })
vim.lsp.buf.definition()
vim.wait(hang_guard, function() return vim.api.nvim_win_get_cursor(0)[1] ~= 6 end, 20)
local at = vim.api.nvim_win_get_cursor(0)
check(at[1] == 5 and at[2] == 46, 'the definition jumped to ' .. at[1] .. ':' .. at[2])

-- Rename HELLO, where it is listed, to WELCOME everywhere it is used.
vim.api.nvim_win_set_cursor(0, { 5, 30 })
vim.lsp.buf.rename('WELCOME')
local function count(word)
  local n = 0
  for _, line in ipairs(vim.api.nvim_buf_get_lines(0, 0, -1, false)) do
    for _ in line:gmatch(word) do n = n + 1 end
  end
  return n
end
vim.wait(hang_guard, function() return count('WELCOME') > 0 end, 20)
check(count('WELCOME') == 2 and count('HELLO') == 0, 'the rename left ' .. count('WELCOME') .. ' WELCOME and ' .. count('HELLO') .. ' HELLO')

-- The quick fix on DONEE mends it, and the diagnostic goes. Neovim 0.7 lets
-- the user choose among the actions even when there is one: the first is
-- chosen here.
vim.wait(hang_guard, function() return #vim.diagnostic.get(0) == 1 end, 20)
vim.ui.select = function(items, _, on_choice) on_choice(items[1], 1) end
vim.api.nvim_win_set_cursor(0, { 5, 23 })
vim.lsp.buf.code_action({ apply = true })
vim.wait(hang_guard, function() return #vim.diagnostic.get(0) == 0 end, 20)
check(#vim.diagnostic.get(0) == 0, 'the mended source still has diagnostics')
local mended = vim.api.nvim_buf_get_lines(0, 4, 5, false)[1]
check(mended == 'THE STATEMENT STATING DONE, WELCOME IS LABELED GREET.', 'the quick fix made: ' .. mended)
vim.cmd('write')

-- :QuenthalTables writes the picture to a temporary SVG and opens it; where
-- dot is missing it tells why there is none.
local opened = nil
vim.ui.open = function(path) opened = path end
local told = {}
local notify = vim.notify
vim.notify = function(message) table.insert(told, message) end
vim.cmd('QuenthalTables')
vim.notify = notify
if vim.fn.executable('dot') == 1 then
  check(opened ~= nil and vim.fn.filereadable(opened) == 1, 'no SVG opened: ' .. table.concat(told, '; '))
  if opened then
    local svg = table.concat(vim.fn.readfile(opened), '\n')
    check(svg:find('<svg', 1, true) and svg:find('GREET', 1, true), 'the SVG holds no picture of GREET')
  end
else
  check(opened == nil and (told[1] or ''):find("dot, which is not installed", 1, true), 'told: ' .. table.concat(told, '; '))
end

-- Later Neovims name it get_clients.
local clients = vim.lsp.get_clients or vim.lsp.get_active_clients
vim.lsp.stop_client(clients())
vim.wait(hang_guard, function() return #clients() == 0 end, 20)
if failures > 0 then vim.cmd('cquit 1') else vim.cmd('qall!') end
