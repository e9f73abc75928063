// quenthal-lsp driven as VS Code's language client drives it, through the
// protocol and JSON-RPC packages that vscode-languageclient is built on
// (vscode-languageclient itself needs a running VS Code). Every step waits
// for the server's answer; a long guard only ends a hang.
'use strict';
const path = require('path');
const { spawn } = require('child_process');
const assert = require('assert');

const [server, extension, scratch] = process.argv.slice(2);
const protocol = require(path.join(extension, 'node_modules', 'vscode-languageserver-protocol', 'node'));

const uri = 'file://' + path.join(scratch, 'prog.qnt');
const source = [
  'MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.',
  'THE STATEMENT SAYING "Hello" IS LABELED HELLO.',
  'THE STATEMENT THAT RETURNS 0 IS LABELED DONE.',
  'THE STATEMENT STATING DONE, HELLO IS LABELED GREET.',
  'THE STATEMENT STATING DONE IS LABELED AGAIN.',
  'THE STATEMENT GOING FROM GREET TO 1 IS LABELED ENTRY0.',
  'THE STATEMENT GOING FROM AGAIN TO 3 IS LABELED ENTRY1.',
  'THE STATEMENT COMING FROM ENTRY1, ENTRY0 IS LABELED BODY.',
  'THE STATEMENT IGNORED IS NOTHING IS LABELED X.',
  '',
].join('\n');

const child = spawn(server, [], { cwd: scratch, stdio: ['pipe', 'pipe', 'inherit'] });
const connection = protocol.createProtocolConnection(
  new protocol.StreamMessageReader(child.stdout),
  new protocol.StreamMessageWriter(child.stdin),
);
const guard = setTimeout(() => {
  console.error('vscode_client_test: no answer from the server');
  process.exit(1);
}, 120000);

// The next diagnostics published for the document.
let waiting = [];
connection.onNotification(protocol.PublishDiagnosticsNotification.type, (params) => {
  const resolve = waiting.shift();
  if (resolve) resolve(params);
});
const nextDiagnostics = () => new Promise((resolve) => waiting.push(resolve));
const at = (line, character) => ({ textDocument: { uri }, position: { line, character } });

async function main() {
  connection.listen();
  const init = await connection.sendRequest(protocol.InitializeRequest.type, {
    processId: process.pid,
    rootUri: 'file://' + scratch,
    capabilities: {
      general: { positionEncodings: ['utf-16'] },
      textDocument: {
        publishDiagnostics: { relatedInformation: true },
        semanticTokens: { requests: { full: true }, tokenTypes: [], tokenModifiers: [], formats: ['relative'] },
        rename: { prepareSupport: true },
      },
    },
  });
  const caps = init.capabilities;
  assert.strictEqual(caps.textDocumentSync.change, protocol.TextDocumentSyncKind.Incremental);
  assert.ok(caps.definitionProvider && caps.referencesProvider && caps.hoverProvider && caps.renameProvider);
  connection.sendNotification(protocol.InitializedNotification.type, {});

  let diagnostics = nextDiagnostics();
  connection.sendNotification(protocol.DidOpenTextDocumentNotification.type, {
    textDocument: { uri, languageId: 'quenthal', version: 1, text: source },
  });
  let published = await diagnostics;
  // The compiler's words, at its places: the jump is told at its item.
  assert.deepStrictEqual(
    published.diagnostics.map((d) => [d.range.start.line, d.range.start.character, d.severity, d.message]),
    [
      [6, 0, 2, 'in function MAIN, statement ENTRY1 jumps to entry 3 of table BODY, which has 2 entries'],
      [8, 25, 1, 'IS NOT assigns: write IS NOT NOTHING'],
    ],
  );

  // GOING FROM GREET: to GREET's statement; TO 1 of ENTRY0: entry 1 runs AGAIN.
  const greet = await connection.sendRequest(protocol.DefinitionRequest.type, at(5, 26));
  assert.deepStrictEqual(greet.range.start, { line: 3, character: 45 });
  const jump = await connection.sendRequest(protocol.DefinitionRequest.type, at(5, 34));
  assert.deepStrictEqual(jump.range.start, { line: 4, character: 38 });

  const hover = await connection.sendRequest(protocol.HoverRequest.type, at(5, 34));
  assert.match(hover.contents.value, /^TO 1: entry 1 of table BODY, ENTRY1, which runs AGAIN/);
  const listed = await connection.sendRequest(protocol.HoverRequest.type, at(7, 27));
  assert.strictEqual(listed.contents.value, 'ENTRY1 is entry 1 of table BODY (entries count from the end of the list).');

  const references = await connection.sendRequest(protocol.ReferencesRequest.type, {
    ...at(2, 41),
    context: { includeDeclaration: true },
  });
  assert.deepStrictEqual(references.map((r) => r.range.start.line), [2, 3, 4]);

  const prepared = await connection.sendRequest(protocol.PrepareRenameRequest.type, at(2, 41));
  assert.strictEqual(prepared.placeholder, 'DONE');
  const edit = await connection.sendRequest(protocol.RenameRequest.type, { ...at(2, 41), newName: 'FINISH' });
  assert.strictEqual(edit.changes[uri].length, 3);

  const symbols = await connection.sendRequest(protocol.DocumentSymbolRequest.type, { textDocument: { uri } });
  assert.deepStrictEqual(symbols.map((s) => s.name), ['MAIN']);
  assert.strictEqual(symbols[0].children.length, 7);

  const tokens = await connection.sendRequest(protocol.SemanticTokensRequest.type, { textDocument: { uri } });
  const legend = caps.semanticTokensProvider.legend.tokenTypes;
  // The first words: MAIN (a function, declared), IS, A, ...
  assert.deepStrictEqual(tokens.data.slice(0, 5), [0, 0, 4, legend.indexOf('function'), 1]);

  const completion = await connection.sendRequest(protocol.CompletionRequest.type, at(8, 14));
  const labels = completion.items.map((i) => i.label);
  assert.ok(labels.includes('GREET') && labels.includes('MAIN') && labels.includes('STATING'));

  // Inlay hints: the run positions of a STATING list, the entries of a
  // COMING FROM list's labels, only within the range asked.
  assert.strictEqual(caps.inlayHintProvider, true);
  const hintsOn = async (line) => (await connection.sendRequest(protocol.InlayHintRequest.type, {
    textDocument: { uri },
    range: { start: { line, character: 0 }, end: { line: line + 1, character: 0 } },
  })).map((h) => [h.position.character, h.label]);
  assert.deepStrictEqual(await hintsOn(3), [[26, 'run 2'], [33, 'run 1']]);
  assert.deepStrictEqual(await hintsOn(7), [[32, 'entry 1'], [40, 'entry 0']]);
  assert.deepStrictEqual(await hintsOn(5), [[30, 'entry 0 of BODY']]);

  // The command that the extension shows in a webview: SVG, or where dot
  // is missing an error that says so.
  assert.deepStrictEqual(caps.executeCommandProvider.commands, ['quenthal.showTables']);
  try {
    const drawn = await connection.sendRequest(protocol.ExecuteCommandRequest.type, {
      command: 'quenthal.showTables',
      arguments: [uri],
    });
    assert.match(drawn.svg, /<svg[\s\S]*ENTRY0/);
  } catch (error) {
    assert.match(error.message, /Graphviz's dot, which is not installed/);
  }

  // A change that mends both: the diagnostics go.
  const mendedSource = source.replace('TO 3', 'TO 0').replace('IS NOTHING', 'IS NOT NOTHING');
  diagnostics = nextDiagnostics();
  connection.sendNotification(protocol.DidChangeTextDocumentNotification.type, {
    textDocument: { uri, version: 2 },
    contentChanges: [{ text: mendedSource }],
  });
  published = await diagnostics;
  assert.strictEqual(published.version, 2);
  assert.deepStrictEqual(published.diagnostics, []);

  // A keyword misspelt behind a character of two UTF-16 units: the message
  // carries the note's suggestion, and its quick fix mends it.
  assert.deepStrictEqual(caps.codeActionProvider, { codeActionKinds: ['quickfix'] });
  const misspelt = mendedSource.replace('SAYING "Hello"', 'SAYING "\u{1D11E}" IS LABELED CLEF. THE STATEMENT SAYNG "Hello"');
  diagnostics = nextDiagnostics();
  connection.sendNotification(protocol.DidChangeTextDocumentNotification.type, {
    textDocument: { uri, version: 3 },
    contentChanges: [{ text: misspelt }],
  });
  published = await diagnostics;
  assert.strictEqual(published.diagnostics.length, 1);
  const told = published.diagnostics[0];
  assert.match(told.message, /found SAYNG; did you mean SAYING$/);
  const actions = await connection.sendRequest(protocol.CodeActionRequest.type, {
    textDocument: { uri },
    range: told.range,
    context: { diagnostics: [told], only: [protocol.CodeActionKind.QuickFix] },
  });
  assert.strictEqual(actions.length, 1);
  assert.strictEqual(actions[0].kind, protocol.CodeActionKind.QuickFix);
  assert.deepStrictEqual(actions[0].diagnostics, [told]);
  // The protocol's characters are UTF-16 units, as a JavaScript string's.
  const lines = misspelt.split('\n');
  for (const e of actions[0].edit.changes[uri]) {
    assert.strictEqual(e.range.start.line, e.range.end.line);
    const line = lines[e.range.start.line];
    lines[e.range.start.line] = line.slice(0, e.range.start.character) + e.newText + line.slice(e.range.end.character);
  }
  diagnostics = nextDiagnostics();
  connection.sendNotification(protocol.DidChangeTextDocumentNotification.type, {
    textDocument: { uri, version: 4 },
    contentChanges: [{ text: lines.join('\n') }],
  });
  published = await diagnostics;
  assert.deepStrictEqual(published.diagnostics, []);

  // A request about a document never opened is an error, and the server goes on.
  await assert.rejects(
    connection.sendRequest(protocol.HoverRequest.type, { textDocument: { uri: uri + 'x' }, position: { line: 0, character: 0 } }),
    (e) => e.code === protocol.ErrorCodes.InvalidParams,
  );

  await connection.sendRequest(protocol.ShutdownRequest.type);
  const ended = new Promise((resolve) => child.on('exit', resolve));
  connection.sendNotification(protocol.ExitNotification.type);
  assert.strictEqual(await ended, 0);
  clearTimeout(guard);
  connection.dispose();
  console.log('vscode_client_test: the server answered the language client as VS Code drives it');
}

main().catch((error) => {
  console.error('vscode_client_test:', error);
  process.exit(1);
});
