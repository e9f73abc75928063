-- QUENTHAL's language server in Neovim's built-in client (Neovim 0.7 or
-- later). With editors/vim on the 'runtimepath' (for the file type and the
-- UTF-16LE reading), put into your init.lua:
--
--   dofile('/path/to/quenthal/editors/nvim/quenthal.lua').setup()
--
-- or, with quenthal-lsp not on PATH:
--
--   dofile('/path/to/quenthal/editors/nvim/quenthal.lua').setup({ cmd = { '/prefix/bin/quenthal-lsp' } })
--
-- Every buffer of file type quenthal is then served by one quenthal-lsp.
-- :QuenthalTables writes the server's picture of the current buffer's
-- dispatch tables to a temporary SVG file and opens it (vim.ui.open, from
-- Neovim 0.10; :QuenthalTables! only tells where it is).
local M = {}

local function tell(message, level)
  vim.notify('QUENTHAL: ' .. message, level or vim.log.levels.INFO)
end

-- The path of the SVG written, or nil when there is none.
function M.show_tables(open)
  local bufnr = vim.api.nvim_get_current_buf()
  local params = { command = 'quenthal.showTables', arguments = { vim.uri_from_bufnr(bufnr) } }
  local answers, err = vim.lsp.buf_request_sync(bufnr, 'workspace/executeCommand', params, 60000)
  if not answers then
    tell('no answer from quenthal-lsp: ' .. tostring(err), vim.log.levels.ERROR)
    return nil
  end
  for _, answer in pairs(answers) do
    -- Neovim 0.7 names the error "error", later ones "err".
    local failed = answer.err or answer.error
    if failed then
      tell(failed.message or tostring(failed), vim.log.levels.ERROR)
      return nil
    end
    if answer.result and answer.result.svg then
      local path = vim.fn.tempname() .. '.svg'
      local file = assert(io.open(path, 'wb'))
      file:write(answer.result.svg)
      file:close()
      if open and vim.ui.open then
        vim.ui.open(path)
      end
      tell('the dispatch tables are drawn in ' .. path)
      return path
    end
  end
  tell('no quenthal-lsp serves this buffer', vim.log.levels.ERROR)
  return nil
end

function M.setup(opts)
  opts = opts or {}
  local config = {
    name = 'quenthal-lsp',
    cmd = opts.cmd or { 'quenthal-lsp' },
    root_dir = opts.root_dir or vim.fn.getcwd(),
  }
  local client_id = nil
  local function attach(bufnr)
    if vim.lsp.start then
      vim.lsp.start(config, { bufnr = bufnr })
      return
    end
    -- Neovim 0.7 has no vim.lsp.start: one client, attached to each buffer.
    if client_id == nil or vim.lsp.client_is_stopped(client_id) then
      client_id = vim.lsp.start_client(config)
    end
    if client_id then
      vim.lsp.buf_attach_client(bufnr, client_id)
    end
  end
  vim.api.nvim_create_user_command('QuenthalTables', function(args)
    M.show_tables(not args.bang)
  end, { bang = true, desc = "Draw the current buffer's dispatch tables as SVG" })
  vim.api.nvim_create_autocmd('FileType', {
    pattern = 'quenthal',
    callback = function(args)
      attach(args.buf)
    end,
  })
end

return M
