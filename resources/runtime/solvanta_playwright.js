'use strict';
// Playwright Test reporting: an automatic fixture reports each test to the
// IDE and traces its lines, and the runner process announces itself, the
// number of tests and the end of the run. The project's fixtures file passes
// in its `test` (the runtime folder cannot load @playwright/test itself) and
// uses the extended one only when the IDE runs the tests; it also names this
// file as an extra reporter, which is how the runner process learns the count.
const fs = require('fs');
const trace = require('./solvanta_trace');

let runnerHooked = false;

function samePath(a, b) {
  try {
    return !!a && fs.realpathSync(a) === fs.realpathSync(b);
  } catch (e) {
    return false;
  }
}

// Listing the tests (--list) runs none.
function listing() {
  return process.argv.includes('--list');
}

// Test files are loaded by the runner process too (to list the tests); its
// workers carry TEST_WORKER_INDEX. Where this file's reporter runs, it says
// who the runner is, after the count; without it (a project made before it)
// the runner still does here.
function hookRunnerProcess() {
  if (runnerHooked || process.env.TEST_WORKER_INDEX !== undefined) return;
  runnerHooked = true;
  const reporting = samePath(process.env.PW_TEST_REPORTER, __filename);
  if (!reporting || listing()) trace.send('PID', String(process.pid));
  process.on('exit', () => trace.send('CLOSE', '{}'));
}

function reference(testInfo) {
  return { file_path: testInfo.file, test_case: testInfo.title };
}

async function report({}, use, testInfo) {
  trace.sendJson('TESTSTART', reference(testInfo));
  if (trace.paused()) {
    // Time spent paused is not the test's.
    const timeout = testInfo.timeout;
    testInfo.setTimeout(0);
    const held = await trace.holdWhilePaused();
    testInfo.setTimeout(timeout ? timeout + held : 0);
  }
  // The test's hooks and its body run traced.
  trace.traceLines(true);
  try {
    await use();
  } finally {
    trace.traceLines(false);
  }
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

// The tests the run will execute: every one of every project, less those
// skipped where they are declared (they never start).
function countTests(suite) {
  return suite.allTests().filter((test) => test.expectedStatus !== 'skipped').length;
}

// The reporter of the runner process: START with the count once the tests
// are known, then PID.
class SolvantaReporter {
  onBegin(config, suite) {
    if (!trace.enabled() || listing()) return;
    trace.sendJson('START', { test_case_count: countTests(suite) });
    trace.send('PID', String(process.pid));
  }

  printsToStdio() {
    return false;
  }
}

// Named by path as a reporter, this file's default export is the reporter.
module.exports = { extend, countTests, default: SolvantaReporter };
