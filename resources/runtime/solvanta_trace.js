'use strict';
// Sends the progress of a running test to the IDE's trace port: one TCP
// connection to 127.0.0.1 per message, the type, "|" and the payload. The
// test frameworks' own events are synchronous, so every send blocks until its
// connection is closed: a helper thread does the socket work while this
// thread waits on a shared flag. Nothing here may break or hang a test:
// connect and send give up after a second, and the first failure turns the
// sender off for the rest of the process after one line on standard error
// (nothing listening at all is silent).
const fs = require('fs');
const path = require('path');
const workerThreads = require('worker_threads');

const SOCKET_TIMEOUT_MS = 1000;
const REPLY_TIMEOUT_MS = 10000;
const PAUSE_POLL_MS = 100;

const SOCKET_THREAD = `
const { parentPort } = require('worker_threads');
const net = require('net');
let replyPort = null;
parentPort.on('message', (job) => {
  if (job.replyPort) {
    replyPort = job.replyPort;
    return;
  }
  const flag = new Int32Array(job.flag);
  const chunks = [];
  let settled = false;
  let timer = null;
  const finish = (error) => {
    if (settled) return;
    settled = true;
    clearTimeout(timer);
    socket.destroy();
    replyPort.postMessage({ error: error ? { code: error.code || '', message: error.message } : null,
                            reply: Buffer.concat(chunks) });
    Atomics.store(flag, 0, 1);
    Atomics.notify(flag, 0);
  };
  const expire = (what, ms) => {
    clearTimeout(timer);
    timer = setTimeout(() => finish(Object.assign(new Error(what + ' timed out'), { code: 'ETIMEDOUT' })), ms);
  };
  const socket = net.connect({ host: '127.0.0.1', port: job.port });
  expire('connect', job.socketTimeout);
  socket.on('connect', () => {
    expire('send', job.socketTimeout);
    socket.end(Buffer.from(job.bytes), () => expire('reply', job.replyTimeout));
  });
  socket.on('data', (data) => chunks.push(data));
  socket.on('end', () => finish(null));
  socket.on('close', () => finish(null));
  socket.on('error', (error) => finish(error));
});
`;

let off = false;
let socketThread = null;
let replyChannel = null;
let ancestors = null;

function enabled() {
  return process.env.RUN_IN_SOLVANTA === 'true';
}

function tracing() {
  return enabled() && process.env.SOLVANTA_TRACE_EXECUTION === 'true';
}

function runtimeDir() {
  return process.env.SOLVANTA_RUNTIME_DIR || __dirname;
}

function validPort(text) {
  const trimmed = String(text || '').trim();
  if (!/^\d{1,5}$/.test(trimmed)) return 0;
  const port = parseInt(trimmed, 10);
  return port > 0 && port < 65536 ? port : 0;
}

// Where the IDE writes its port file, first choice first: "solvanta" in the
// user's session runtime folder, else the user's data folder.
function portFiles() {
  const files = [];
  const session = process.env.XDG_RUNTIME_DIR || '';
  if (session.startsWith('/')) files.push(path.join(session, 'solvanta', 'solvanta.port'));
  let config = process.env.XDG_CONFIG_HOME || '';
  if (!config.startsWith('/')) config = path.join(process.env.HOME || '', '.config');
  files.push(path.join(config, 'Brenmoor.Solvanta', 'solvanta.port'));
  return files;
}

// SOLVANTA_TRACE_PORT, else the port file the IDE writes at its start.
function tracePort() {
  if (process.env.SOLVANTA_TRACE_PORT) return validPort(process.env.SOLVANTA_TRACE_PORT);
  for (const file of portFiles()) {
    try {
      return validPort(fs.readFileSync(file, 'latin1'));
    } catch (e) {
      // the next place
    }
  }
  return 0;
}

function complain(text) {
  try {
    process.stderr.write('Solvanta: ' + text + '\n');
  } catch (e) {
    // standard error itself is gone: nothing left to tell
  }
}

// JSON with every character outside ASCII written as a \u escape.
function asciiJson(value) {
  return JSON.stringify(value).replace(/[\u007f-\uffff]/g,
    (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
}

function startSocketThread() {
  socketThread = new workerThreads.Worker(SOCKET_THREAD, { eval: true });
  socketThread.unref();
  socketThread.on('error', () => { off = true; });
  replyChannel = new workerThreads.MessageChannel();
  replyChannel.port1.unref();
  socketThread.postMessage({ replyPort: replyChannel.port2 }, [replyChannel.port2]);
}

// Sends one message; returns the bytes answered, or null when nothing was sent.
function exchange(type, payload) {
  if (off || !enabled()) return null;
  try {
    const port = tracePort();
    if (!port) {
      off = true;
      return null;
    }
    if (!socketThread) startSocketThread();
    const flag = new Int32Array(new SharedArrayBuffer(4));
    const bytes = Buffer.from(type + '|' + payload, 'utf8');
    socketThread.postMessage({ port, bytes, flag: flag.buffer,
                               socketTimeout: SOCKET_TIMEOUT_MS, replyTimeout: REPLY_TIMEOUT_MS });
    const waited = Atomics.wait(flag, 0, 0, 2 * SOCKET_TIMEOUT_MS + REPLY_TIMEOUT_MS + 1000);
    const received = workerThreads.receiveMessageOnPort(replyChannel.port1);
    if (waited === 'timed-out' || !received) {
      off = true;
      complain('no answer from the trace port ' + port + '; reports stop here');
      return null;
    }
    const error = received.message.error;
    if (error) {
      off = true;
      if (error.code !== 'ECONNREFUSED') complain('trace port ' + port + ': ' + error.message + '; reports stop here');
      return null;
    }
    return Buffer.from(received.message.reply);
  } catch (e) {
    off = true;
    complain('cannot report to the IDE: ' + (e && e.message));
    return null;
  }
}

function send(type, payload) {
  exchange(type, payload);
}

function sendJson(type, value) {
  send(type, asciiJson(value));
}

// A traced line: the IDE moves its marker there and may arm a pause; the
// CHECK_BREAKPOINT round trip returns once the IDE has handled the line.
function traceLine(file, line, code) {
  if (!tracing()) return;
  const location = file + ':' + line;
  send('TRACE', location + ':' + String(code || '').trim());
  exchange('CHECK_BREAKPOINT', location);
}

function parentOf(pid) {
  try {
    const stat = fs.readFileSync('/proc/' + pid + '/stat', 'latin1');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return parseInt(fields[1], 10) || 0;
  } catch (e) {
    return 0;
  }
}

// This process and its ancestors: the IDE names the pause file after the
// process it launched, which may be npx or the runner above this one.
function processChain() {
  if (ancestors) return ancestors;
  ancestors = [process.pid];
  let pid = process.ppid;
  while (pid > 1 && ancestors.length < 64 && ancestors.indexOf(pid) < 0) {
    ancestors.push(pid);
    pid = parentOf(pid);
  }
  return ancestors;
}

function pauseFolder() {
  return process.env.SOLVANTA_RUNTIME_TMP_DIR || path.join(runtimeDir(), 'tmp');
}

function paused() {
  if (!enabled()) return false;
  const folder = pauseFolder();
  return processChain().some((pid) => fs.existsSync(path.join(folder, pid + '.pause')));
}

function sleepSync(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

function holdWhilePausedSync() {
  while (paused()) sleepSync(PAUSE_POLL_MS);
}

// Holds while paused without blocking the event loop. Returns the time held.
async function holdWhilePaused() {
  const start = Date.now();
  while (paused()) await new Promise((resolve) => setTimeout(resolve, PAUSE_POLL_MS));
  return Date.now() - start;
}

// The first lines of a failure's message, without terminal colours.
function failureMessage(error) {
  let text = '';
  if (error && typeof error === 'object') text = error.message || error.value || String(error);
  else text = String(error);
  // eslint-disable-next-line no-control-regex
  return String(text).replace(/\u001b\[[0-9;]*m/g, '').trim();
}

// The text of a source line, for the TRACE message.
function sourceLine(file, line) {
  try {
    return fs.readFileSync(file, 'utf8').split(/\r?\n/)[line - 1] || '';
  } catch (e) {
    return '';
  }
}

module.exports = {
  enabled, tracing, tracePort, asciiJson, send, sendJson, traceLine, paused,
  holdWhilePaused, holdWhilePausedSync, failureMessage, sourceLine, complain,
};
