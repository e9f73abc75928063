// Starts quenthal-lsp for QUENTHAL sources through VS Code's language
// client: diagnostics, definitions, references, hovers, symbols, completion,
// rename and semantic colours come from the compiler's own front end.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration('quenthal').get('server.path') || 'quenthal-lsp';
  client = new LanguageClient(
    'quenthal',
    'QUENTHAL',
    { command, args: [] },
    { documentSelector: [{ scheme: 'file', language: 'quenthal' }, { scheme: 'untitled', language: 'quenthal' }] },
  );
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
