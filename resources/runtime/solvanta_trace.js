'use strict';
// Sends the progress of a running test to the IDE's trace port: one TCP
// connection to 127.0.0.1 per message, the type, "|" and the payload. The
// test frameworks' own events are synchronous, so every send blocks until its
// connection is closed: a helper thread (solvanta_trace_thread.js) does the
// socket work while this thread waits on a shared flag; the same thread
// traces the lines the tests run, each line asking this thread's
// `traceLineHit` whether to stop there. Nothing here may break or hang a test:
// connect and send give up after a second, the IDE's answer is waited for
// SOLVANTA_TRACE_REPLY_SECONDS (10 s unless the IDE says otherwise), and the
// first failure turns the sender off for the rest of the process after one
// line on standard error (nothing listening at all is silent).
const fs = require('fs');
const path = require('path');
const workerThreads = require('worker_threads');

const SOCKET_TIMEOUT_MS = 1000;
const REPLY_TIMEOUT_MS = 10000;
// A day: longer than any run, and still a bound (timers take at most 2^31 ms).
const LONGEST_REPLY_TIMEOUT_MS = 86400000;
const PAUSE_POLL_MS = 100;

const LINES_TIMEOUT_MS = 10000;
// What the helper thread answers for a traced line, in `lineFlag`.
const LINE_WAITING = 0;
const LINE_GO_ON = 1;
const LINE_STOP = 2;
// The global the line breakpoints' conditions call; not enumerable, so test
// frameworks that look for leaked globals do not see it.
const LINE_HOOK = '__solvantaTraceLine';

let off = false;
let linesOff = false;
let linesStarted = false;
let linesActive = false;
let lineFlag = null;
let socketThread = null;
let jobs = 0;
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

let replyTimeout = null;

// How long the IDE may take to answer a message, in milliseconds: a slow IDE
// (a sanitized build, a loaded machine) tells a longer wait in the run's
// environment. Anything but a positive number of seconds keeps the usual
// wait, after one line on standard error.
function replyTimeoutMs() {
  if (replyTimeout !== null) return replyTimeout;
  const text = String(process.env.SOLVANTA_TRACE_REPLY_SECONDS || '').trim();
  replyTimeout = REPLY_TIMEOUT_MS;
  if (/^(\d+(\.\d*)?|\.\d+)$/.test(text) && parseFloat(text) > 0) {
    replyTimeout = Math.max(1, Math.min(Math.round(parseFloat(text) * 1000), LONGEST_REPLY_TIMEOUT_MS));
  } else if (text) {
    complain('SOLVANTA_TRACE_REPLY_SECONDS is not a number of seconds (' + JSON.stringify(text) +
             '); waiting ' + REPLY_TIMEOUT_MS / 1000 + ' s for each answer');
  }
  return replyTimeout;
}

// One message: connect, send, and the answer.
function exchangeTimeoutMs() {
  return 2 * SOCKET_TIMEOUT_MS + replyTimeoutMs();
}

// A traced line: its TRACE, its CHECK_BREAKPOINT round trip, and some room.
function lineTimeoutMs() {
  return 2 * exchangeTimeoutMs() + 1000;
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
  socketThread = new workerThreads.Worker(path.join(__dirname, 'solvanta_trace_thread.js'));
  socketThread.unref();
  socketThread.on('error', () => { off = true; });
  replyChannel = new workerThreads.MessageChannel();
  replyChannel.port1.unref();
  lineFlag = new Int32Array(new SharedArrayBuffer(4));
  socketThread.postMessage({ replyPort: replyChannel.port2, lineFlag: lineFlag.buffer,
                             socketTimeout: SOCKET_TIMEOUT_MS, replyTimeout: replyTimeoutMs() },
                           [replyChannel.port2]);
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
    const bytes = Buffer.from(type + '|' + payload, 'utf8');
    const received = ask({ port, bytes, socketTimeout: SOCKET_TIMEOUT_MS, replyTimeout: replyTimeoutMs() },
                         exchangeTimeoutMs() + 1000);
    if (!received) {
      off = true;
      complain('no answer from the trace port ' + port + '; reports stop here');
      return null;
    }
    const error = received.error;
    if (error) {
      off = true;
      if (error.code !== 'ECONNREFUSED') complain('trace port ' + port + ': ' + error.message + '; reports stop here');
      return null;
    }
    return Buffer.from(received.reply);
  } catch (e) {
    off = true;
    complain('cannot report to the IDE: ' + (e && e.message));
    return null;
  }
}

// Hands a job to the helper thread and waits for its answer; null when none
// came in time. A late answer to an earlier job is passed over.
function ask(job, timeoutMs) {
  if (!socketThread) startSocketThread();
  const id = ++jobs;
  const flag = new Int32Array(new SharedArrayBuffer(4));
  socketThread.postMessage(Object.assign({ id, flag: flag.buffer }, job));
  if (Atomics.wait(flag, 0, 0, timeoutMs) === 'timed-out') return null;
  for (;;) {
    const received = workerThreads.receiveMessageOnPort(replyChannel.port1);
    if (!received) return null;
    if (received.message.id === id) return received.message;
  }
}

// Line tracing: "on" while a test runs, "off" between tests. Any failure
// turns it off for the rest of the process after one line on standard error.
function traceLines(on) {
  linesActive = false;
  if (off || linesOff || !tracing() || (!on && !linesStarted)) return;
  try {
    if (on && !linesStarted) {
      linesStarted = true;
      installLineHook();
      // The inspector session must end before the process does.
      process.on('exit', stopTracingLines);
    }
    const answer = ask({ lines: on ? 'on' : 'off' }, LINES_TIMEOUT_MS);
    if (!answer) {
      linesOff = true;
      complain('the line tracer did not answer; lines are not traced any more');
      stopTracingLines();
    } else if (!answer.ok) {
      linesOff = true;
    } else {
      linesActive = on;
    }
  } catch (e) {
    linesOff = true;
    complain('cannot trace lines: ' + (e && e.message));
  }
}

// Runs in this thread at each traced line, as the condition of its
// breakpoint: the helper thread reports the line (TRACE and the
// CHECK_BREAKPOINT round trip) while this thread waits, so a line that does
// not stop costs no pause of the inspector. True stops the line there (the
// run is paused, or a script loaded meanwhile needs its breakpoints first);
// the helper thread then holds it.
function traceLineHit(index) {
  if (!linesActive || off || linesOff) return false;
  try {
    Atomics.store(lineFlag, 0, LINE_WAITING);
    socketThread.postMessage({ line: index });
    if (Atomics.wait(lineFlag, 0, LINE_WAITING, lineTimeoutMs()) === 'timed-out') {
      linesActive = false;
      linesOff = true;
      complain('the line tracer did not answer; lines are not traced any more');
      return false;
    }
    return Atomics.load(lineFlag, 0) === LINE_STOP;
  } catch (e) {
    linesActive = false;
    linesOff = true;
    complain('cannot trace lines: ' + (e && e.message));
    return false;
  }
}

function installLineHook() {
  if (Object.prototype.hasOwnProperty.call(globalThis, LINE_HOOK)) return;
  Object.defineProperty(globalThis, LINE_HOOK, { value: traceLineHit, enumerable: false });
}

function stopTracingLines() {
  linesActive = false;
  if (!linesStarted || !socketThread) return;
  linesStarted = false;
  try {
    ask({ lines: 'stop' }, 1000);
  } catch (e) {
    // the process is ending anyway
  }
}

function send(type, payload) {
  exchange(type, payload);
}

function sendJson(type, value) {
  send(type, asciiJson(value));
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

module.exports = {
  enabled, tracing, tracePort, asciiJson, send, sendJson, traceLines, paused,
  holdWhilePaused, holdWhilePausedSync, failureMessage, complain,
  LINE_HOOK, LINE_GO_ON, LINE_STOP,
};
