'use strict';
// Playwright Test reporting: an automatic fixture reports each test to the
// IDE, and the runner process announces itself and the end of the run. The
// project's fixtures file passes in its `test` (the runtime folder cannot
// load @playwright/test itself) and uses the extended one only when the IDE
// runs the tests.
const trace = require('./solvanta_trace');

let runnerHooked = false;

// Test files are loaded by the runner process too (to list the tests); its
// workers carry TEST_WORKER_INDEX.
function hookRunnerProcess() {
  if (runnerHooked || process.env.TEST_WORKER_INDEX !== undefined) return;
  runnerHooked = true;
  trace.send('PID', String(process.pid));
  process.on('exit', () => trace.send('CLOSE', '{}'));
}

function reference(testInfo) {
  return { file_path: testInfo.file, test_case: testInfo.title };
}

async function report({}, use, testInfo) {
  trace.sendJson('TESTSTART', reference(testInfo));
  trace.traceLine(testInfo.file, testInfo.line, trace.sourceLine(testInfo.file, testInfo.line));
  if (trace.paused()) {
    // Time spent paused is not the test's.
    const timeout = testInfo.timeout;
    testInfo.setTimeout(0);
    const held = await trace.holdWhilePaused();
    testInfo.setTimeout(timeout ? timeout + held : 0);
  }
  await use();
  const failed = testInfo.status !== testInfo.expectedStatus && testInfo.status !== 'skipped';
  trace.sendJson(failed ? 'TESTFAIL' : 'TESTPASS', reference(testInfo));
  if (failed) {
    const messages = testInfo.errors.map((error) => trace.failureMessage(error)).filter((text) => text);
    if (messages.length === 0) messages.push(testInfo.status);
    messages.forEach((message) => trace.send('OUTPUT', testInfo.title + ': ' + message));
  }
}

function extend(baseTest) {
  if (!trace.enabled()) return baseTest;
  hookRunnerProcess();
  return baseTest.extend({ solvantaReport: [report, { auto: true }] });
}

module.exports = { extend };
