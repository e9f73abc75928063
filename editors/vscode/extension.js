// Starts quenthal-lsp for QUENTHAL sources through VS Code's language
// client: diagnostics, definitions, references, hovers, symbols, completion,
// rename, semantic colours and inlay hints (entry numbers and run positions)
// come from the compiler's own front end; "QUENTHAL: Show the dispatch
// tables" shows the server's picture of the current document's tables.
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
  context.subscriptions.push(vscode.commands.registerCommand('quenthal.showTablesView', showTables));
  return client.start();
}

// The SVG is shown as an image, never as the webview's own markup: the
// webview runs no script, and the picture holds the program's own texts.
async function showTables() {
  const editor = vscode.window.activeTextEditor;
  if (!editor || editor.document.languageId !== 'quenthal') {
    vscode.window.showInformationMessage('QUENTHAL: open a QUENTHAL source to see its dispatch tables.');
    return;
  }
  const uri = editor.document.uri.toString();
  let answer;
  try {
    answer = await client.sendRequest('workspace/executeCommand', { command: 'quenthal.showTables', arguments: [uri] });
  } catch (error) {
    vscode.window.showErrorMessage('QUENTHAL: ' + (error && error.message ? error.message : String(error)));
    return;
  }
  const panel = vscode.window.createWebviewPanel('quenthalTables', 'Dispatch tables', vscode.ViewColumn.Beside, {
    enableScripts: false,
  });
  panel.webview.html = tablesPage(answer.svg);
}

function tablesPage(svg) {
  const source = 'data:image/svg+xml;base64,' + Buffer.from(svg, 'utf8').toString('base64');
  return '<!DOCTYPE html><html><head><meta charset="utf-8">' +
    '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; img-src data:;">' +
    '</head><body><img alt="dispatch tables" src="' + source + '"></body></html>';
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate, tablesPage };
