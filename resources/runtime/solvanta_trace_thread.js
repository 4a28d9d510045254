'use strict';
// The helper thread of a test process that reports to the IDE. It does the
// socket work of the messages the main thread sends while that thread waits
// for it, and it traces the lines the main thread runs: through an inspector
// session on the main thread it puts a breakpoint on each line of the
// project's own scripts. Each breakpoint's condition calls the main thread's
// line hook, which has this thread report the line (TRACE and the
// CHECK_BREAKPOINT round trip) while it waits; only when the run is paused
// does the line stop, and this thread holds it until the run goes on. That
// is cheaper than an inspector pause at every line.
// No inspector port is opened.
const { parentPort } = require('worker_threads');
const fs = require('fs');
const net = require('net');
const path = require('path');
const url = require('url');
const trace = require('./solvanta_trace');

const PAUSE_POLL_MS = 100;

// One connection: the bytes, the end of the sending, then what the IDE
// answers until it closes. Resolves to { error, reply }. `spare` is a
// connection opened ahead for it (see takeSpare), else it opens its own.
function exchangeOnce(job, spare) {
  return new Promise((resolve) => {
    const chunks = [];
    let settled = false;
    let timer = null;
    const socket = spare || net.connect({ host: '127.0.0.1', port: job.port });
    const finish = (error) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      socket.destroy();
      resolve({ error: error ? { code: error.code || '', message: error.message } : null, reply: Buffer.concat(chunks) });
    };
    const expire = (what, ms) => {
      clearTimeout(timer);
      timer = setTimeout(() => finish(Object.assign(new Error(what + ' timed out'), { code: 'ETIMEDOUT' })), ms);
    };
    if (spare && !socket.connecting) {
      expire('send', job.socketTimeout);
    } else {
      expire('connect', job.socketTimeout);
      socket.on('connect', () => expire('send', job.socketTimeout));
    }
    // Written as soon as the connection is up: the whole message is there
    // when the IDE takes the connection.
    socket.setNoDelay(true);
    socket.end(Buffer.from(job.bytes), () => expire('reply', job.replyTimeout));
    socket.on('data', (data) => chunks.push(data));
    socket.on('end', () => finish(null));
    socket.on('close', () => finish(null));
    socket.on('error', (error) => finish(error));
  });
}

// Source maps ------------------------------------------------------------

const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

// The segments of a source map's "mappings" as [generated line, generated
// column, source index, original line], 0-based, in generated order.
function decodeMappings(mappings) {
  const segments = [];
  const values = [];
  let line = 0;
  let source = 0;
  let originalLine = 0;
  let column = 0;
  let value = 0;
  let shift = 0;
  const flush = () => {
    if (values.length >= 4) {
      column += values[0];
      source += values[1];
      originalLine += values[2];
      segments.push([line, column, source, originalLine]);
    } else if (values.length >= 1) {
      column += values[0];
    }
    values.length = 0;
  };
  for (let i = 0; i < mappings.length; i++) {
    const c = mappings[i];
    if (c === ',' || c === ';') {
      flush();
      if (c === ';') {
        line++;
        column = 0;
      }
      continue;
    }
    const digit = BASE64.indexOf(c);
    if (digit < 0) throw new Error('bad source map');
    value += (digit & 31) << shift;
    if (digit & 32) {
      shift += 5;
      continue;
    }
    values.push(value & 1 ? -(value >>> 1) : value >>> 1);
    value = 0;
    shift = 0;
  }
  flush();
  return segments;
}

// The source map of a script, from its data URL or its file; null when it
// has none that can be read.
function readSourceMap(sourceMapURL, scriptFile) {
  if (!sourceMapURL) return null;
  let text = null;
  const data = /^data:application\/json[^,]*?(;base64)?,/.exec(sourceMapURL);
  if (data) {
    const body = sourceMapURL.slice(data[0].length);
    text = data[1] ? Buffer.from(body, 'base64').toString('utf8') : decodeURIComponent(body);
  } else {
    const file = sourceMapURL.startsWith('file:') ? url.fileURLToPath(sourceMapURL)
      : path.resolve(path.dirname(scriptFile), sourceMapURL);
    text = fs.readFileSync(file, 'utf8');
  }
  const map = JSON.parse(text);
  if (!map || typeof map.mappings !== 'string' || !Array.isArray(map.sources)) return null;
  const root = typeof map.sourceRoot === 'string' ? map.sourceRoot : '';
  const sources = map.sources.map((source) => {
    const name = String(source || '');
    if (name.startsWith('file:')) return url.fileURLToPath(name);
    return path.resolve(path.dirname(scriptFile), root, name);
  });
  return { sources, segments: decodeMappings(map.mappings) };
}

// Maps generated locations, walked in generated order, to their original
// file and 0-based line: the last segment at or before each location.
function sourceMapper(map) {
  let next = 0;
  let current = null;
  return (line, column) => {
    const segments = map.segments;
    while (next < segments.length &&
           (segments[next][0] < line || (segments[next][0] === line && segments[next][1] <= column))) {
      current = segments[next++];
    }
    if (!current || current[0] !== line) return null;
    return { file: map.sources[current[2]], line: current[3] };
  };
}

// The line tracer ---------------------------------------------------------

const lines = {
  session: null,
  off: false,
  active: false,
  projectDir: null,
  runtimeDir: null,
  breakpoints: new Map(), // breakpoint id -> { file, line (1-based) }
  targets: [],            // the same lines by the index their condition passes
  sources: new Map(),     // file -> its lines
  armed: Promise.resolve(),
  arming: 0,              // scripts whose breakpoints are being set
  lineFlag: null,         // the main thread waits on it for each traced line
  socketTimeout: 1000,    // the main thread's waits, told with the reply port
  replyTimeout: 10000,
};

function post(method, params) {
  return new Promise((resolve, reject) => {
    lines.session.post(method, params || {}, (error, result) => (error ? reject(error) : resolve(result)));
  });
}

// The project folder: the nearest folder at or above the working folder
// that holds a project file, else the working folder.
function findProjectDir() {
  const start = process.cwd();
  for (let dir = start; ; dir = path.dirname(dir)) {
    try {
      if (fs.readdirSync(dir).some((name) => name.endsWith('.tpr'))) return dir;
    } catch (e) {
      // an unreadable folder holds no project file we can see
    }
    if (path.dirname(dir) === dir) return start;
  }
}

function scriptFile(scriptUrl) {
  if (scriptUrl.startsWith('file:')) {
    try {
      return url.fileURLToPath(scriptUrl);
    } catch (e) {
      return null;
    }
  }
  return scriptUrl.startsWith('/') ? scriptUrl : null;
}

// A file of the project's own: inside the project folder, not a package,
// not one of these reporting scripts.
function isProjectFile(file) {
  return !!file && file.startsWith(lines.projectDir + path.sep) &&
    !file.split(path.sep).includes('node_modules') && !file.startsWith(lines.runtimeDir + path.sep);
}

function sourceLine(file, line) {
  let text = lines.sources.get(file);
  if (!text) {
    try {
      text = fs.readFileSync(file, 'utf8').split(/\r?\n/);
    } catch (e) {
      text = [];
    }
    lines.sources.set(file, text);
  }
  return String(text[line - 1] || '').trim();
}

// One breakpoint on the first statement of each line of a project script (of
// its original file, where the script was compiled from one).
async function armScript(script) {
  const file = scriptFile(script.url);
  if (!file || file.split(path.sep).includes('node_modules')) return;
  const map = script.sourceMapURL ? readSourceMap(script.sourceMapURL, file) : null;
  if (!map && !isProjectFile(file)) return;
  if (map && !map.sources.some(isProjectFile)) return;
  const { locations } = await post('Debugger.getPossibleBreakpoints',
    { start: { scriptId: script.scriptId, lineNumber: 0, columnNumber: 0 } });
  locations.sort((a, b) => a.lineNumber - b.lineNumber || (a.columnNumber || 0) - (b.columnNumber || 0));
  const toOriginal = map ? sourceMapper(map) : (line) => ({ file, line });
  const seen = new Set();
  const chosen = [];
  for (const location of locations) {
    // A function's end is no line of its own.
    if (location.type === 'return') continue;
    const original = toOriginal(location.lineNumber, location.columnNumber || 0);
    if (!original || !isProjectFile(original.file)) continue;
    const key = original.file + ':' + original.line;
    if (seen.has(key)) continue;
    seen.add(key);
    chosen.push({ location, file: original.file, line: original.line + 1 });
  }
  await Promise.all(chosen.map(async (c) => {
    const at = { file: c.file, line: c.line };
    const index = lines.targets.push(at) - 1;
    const condition = `typeof ${trace.LINE_HOOK} === 'function' && ${trace.LINE_HOOK}(${index})`;
    const { breakpointId } = await post('Debugger.setBreakpoint', { location: c.location, condition });
    lines.breakpoints.set(breakpointId, at);
  }));
}

// Connections opened while the main thread runs a traced line, for the two
// messages of the next one: the connection setup is most of what a message
// costs in Node, and this way it overlaps the test's own work. A spare that
// waited longer than SPARE_MAX_AGE_MS is not used (the IDE closes a
// connection that sends nothing after 2 s) and one the IDE closed meanwhile
// neither; the message then opens a connection of its own.
const SPARE_MAX_AGE_MS = 1000;
const SPARE_GONE_EVENTS = ['error', 'end', 'close'];
const spares = [];

function openSpares(port) {
  while (spares.length < 2) {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.setNoDelay(true);
    const spare = { socket, port, openedAt: Date.now(), gone: false };
    spare.onGone = () => { spare.gone = true; };
    for (const event of SPARE_GONE_EVENTS) socket.on(event, spare.onGone);
    spares.push(spare);
  }
}

function takeSpare(port) {
  while (spares.length > 0) {
    const spare = spares.shift();
    if (!spare.gone && spare.port === port && Date.now() - spare.openedAt < SPARE_MAX_AGE_MS) {
      for (const event of SPARE_GONE_EVENTS) spare.socket.removeListener(event, spare.onGone);
      return spare.socket;
    }
    spare.socket.destroy();
  }
  return null;
}

function dropSpares() {
  while (spares.length > 0) spares.shift().socket.destroy();
}

async function exchange(type, payload, spare) {
  const port = trace.tracePort();
  if (!port) throw Object.assign(new Error('no trace port'), { code: 'ECONNREFUSED' });
  const answer = await exchangeOnce({ port, bytes: Buffer.from(type + '|' + payload, 'utf8'),
                                      socketTimeout: lines.socketTimeout, replyTimeout: lines.replyTimeout },
                                    spare ? takeSpare(port) : null);
  if (answer.error) throw Object.assign(new Error(answer.error.message), { code: answer.error.code });
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// The IDE answers CHECK_BREAKPOINT with its payload and changes nothing
// else, so it goes alongside the TRACE on a connection of its own, and the
// line is done when both are: a pausepoint's pause file is there by then (the
// IDE makes it while it handles the TRACE, before it closes that connection).
async function report(at) {
  const location = at.file + ':' + at.line;
  await Promise.all([exchange('TRACE', location + ':' + sourceLine(at.file, at.line), true),
                     exchange('CHECK_BREAKPOINT', location, true)]);
}

// The main thread waits in its line hook: the line is reported, then the
// answer says whether it stops there. It stops while the run is paused, and
// while scripts loaded meanwhile get their breakpoints, so that a module
// required in a test is traced from the next line on.
async function onLine(index) {
  let stop = false;
  try {
    const at = lines.targets[index];
    if (at && lines.active && !lines.off) {
      await report(at);
      stop = trace.paused() || lines.arming > 0;
    }
  } catch (e) {
    turnOff(e.code === 'ECONNREFUSED' ? null : 'trace port: ' + e.message);
  }
  Atomics.store(lines.lineFlag, 0, stop ? trace.LINE_STOP : trace.LINE_GO_ON);
  Atomics.notify(lines.lineFlag, 0);
  const port = lines.active && !lines.off && !stop ? trace.tracePort() : 0;
  if (port) openSpares(port);
}

// The main thread stopped: at a traced line, because the run is paused (it
// is held until the run goes on) or for scripts still getting their
// breakpoints; any other stop (a `debugger` statement) goes on at once.
async function onPaused(params) {
  let failure = null;
  try {
    const at = (params.hitBreakpoints || []).some((id) => lines.breakpoints.has(id));
    if (at) {
      while (lines.active && !lines.off && trace.paused()) await sleep(PAUSE_POLL_MS);
      await lines.armed;
    }
  } catch (e) {
    failure = e;
  }
  if (lines.session) lines.session.post('Debugger.resume', () => {});
  if (failure) turnOff('cannot trace lines: ' + failure.message);
}

// Tracing stops for the rest of the process, after one line on standard error.
function turnOff(why) {
  if (lines.off) return;
  lines.off = true;
  lines.active = false;
  if (why) trace.complain(why + '; lines are not traced any more');
  disconnect();
}

function disconnect() {
  dropSpares();
  const session = lines.session;
  lines.session = null;
  if (session) {
    try {
      session.disconnect();
    } catch (e) {
      // already gone
    }
  }
}

async function connect() {
  const inspector = require('inspector');
  lines.projectDir = findProjectDir();
  lines.runtimeDir = path.resolve(__dirname);
  lines.session = new inspector.Session();
  lines.session.connectToMainThread();
  lines.session.on('Debugger.scriptParsed', ({ params }) => {
    lines.arming++;
    lines.armed = lines.armed.then(() => armScript(params)).catch((e) => turnOff('cannot trace lines: ' + e.message))
      .finally(() => { lines.arming--; });
  });
  lines.session.on('Debugger.paused', ({ params }) => {
    onPaused(params);
  });
  await post('Debugger.enable');
}

// "on": from now on each project line is reported (the scripts parsed so far
// all have their breakpoints); "off": lines run untraced; "stop": the session
// ends before the process does.
async function linesCommand(command) {
  if (command === 'stop') {
    lines.active = false;
    disconnect();
    return true;
  }
  if (lines.off) return false;
  try {
    if (command === 'on' && !lines.session) await connect();
    if (!lines.session) return command !== 'on';
    // The answer comes after every script event the main thread sent before it.
    await post('Debugger.setBreakpointsActive', { active: command === 'on' });
    await lines.armed;
    lines.active = command === 'on' && !lines.off;
    if (!lines.active) dropSpares();
    return lines.active || command !== 'on';
  } catch (e) {
    turnOff('cannot trace lines: ' + e.message);
    return false;
  }
}

let replyPort = null;
parentPort.on('message', (job) => {
  if (job.replyPort) {
    replyPort = job.replyPort;
    lines.lineFlag = new Int32Array(job.lineFlag);
    lines.socketTimeout = job.socketTimeout;
    lines.replyTimeout = job.replyTimeout;
    return;
  }
  if (job.line !== undefined) {
    onLine(job.line);
    return;
  }
  const flag = new Int32Array(job.flag);
  const done = (message) => {
    replyPort.postMessage(Object.assign({ id: job.id }, message));
    Atomics.store(flag, 0, 1);
    Atomics.notify(flag, 0);
  };
  if (job.lines) linesCommand(job.lines).then((ok) => done({ ok }));
  else exchangeOnce(job).then(done);
});
