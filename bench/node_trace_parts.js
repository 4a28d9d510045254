'use strict';
// Where the time of a traced Node line goes, without the IDE: a stand-in
// trace server in a process of its own (it answers at once), then a test
// process that times, per line, the two messages of a line sent one by one
// through the helper thread, and a 3-line loop traced by the line tracer.
//   node bench/node_trace_parts.js [loops]      (SOLVANTA_RUNTIME_DIR: other sender scripts)
const child = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const loops = Number(process.argv[3] || process.argv[2]) || 1000;
const runtime = process.env.SOLVANTA_RUNTIME_DIR || path.resolve(__dirname, '../resources/runtime');

function server() {
  const listening = net.createServer((socket) => {
    const chunks = [];
    socket.on('data', (d) => chunks.push(d));
    socket.on('end', () => {
      const echoed = Buffer.concat(chunks).toString().startsWith('CHECK_BREAKPOINT|');
      socket.end(echoed ? Buffer.from('echo') : Buffer.alloc(0));
    });
    socket.on('error', () => {});
  });
  listening.listen(0, '127.0.0.1', () => process.stdout.write(listening.address().port + '\n'));
  process.on('SIGTERM', () => process.exit(0));
}

function testProcess() {
  const trace = require(path.join(runtime, 'solvanta_trace.js'));
  const loop = require(path.join(process.cwd(), 'loop.js'));
  const lines = 3 * loops;
  const time = (work) => {
    const start = process.hrtime.bigint();
    work();
    return Number(process.hrtime.bigint() - start) / 1e3 / lines;
  };
  trace.send('PID', String(process.pid)); // starts the helper thread
  const messages = time(() => {
    for (let i = 0; i < lines; i++) {
      trace.send('TRACE', '/p/x.js:1:x');
      trace.send('CHECK_BREAKPOINT', '/p/x.js:1');
      trace.paused();
    }
  });
  trace.traceLines(true);
  loop(1); // the session is up and the script armed
  const traced = time(() => loop(loops));
  trace.traceLines(false);
  console.log(`two messages, one by one: ${messages.toFixed(0)} us/line`);
  console.log(`traced line:              ${traced.toFixed(0)} us/line`);
}

function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'node-trace-parts-'));
  fs.writeFileSync(path.join(dir, 'p.tpr'), '<project/>\n');
  fs.writeFileSync(path.join(dir, 'loop.js'), 'module.exports = function (n) {\n  let total = 0;\n' +
    '  for (let i = 0; i < n; i++) {\n    const twice = i * 2;\n    total += twice;\n    total -= i;\n  }\n' +
    '  return total;\n};\n');
  const stand = child.spawn(process.execPath, [__filename, 'server'], { stdio: ['ignore', 'pipe', 'inherit'] });
  stand.stdout.once('data', (port) => {
    const env = Object.assign({}, process.env, { RUN_IN_SOLVANTA: 'true', SOLVANTA_TRACE_EXECUTION: 'true',
      SOLVANTA_TRACE_PORT: String(port).trim(), SOLVANTA_RUNTIME_DIR: runtime, SOLVANTA_RUNTIME_TMP_DIR: dir });
    const run = child.spawn(process.execPath, [__filename, 'test', String(loops)], { cwd: dir, env, stdio: 'inherit' });
    run.on('exit', (code) => {
      stand.kill('SIGTERM');
      fs.rmSync(dir, { recursive: true, force: true });
      process.exitCode = code;
    });
  });
}

if (process.argv[2] === 'server') server();
else if (process.argv[2] === 'test') testProcess();
else main();
