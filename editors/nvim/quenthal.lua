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
local M = {}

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
  vim.api.nvim_create_autocmd('FileType', {
    pattern = 'quenthal',
    callback = function(args)
      attach(args.buf)
    end,
  })
end

return M
