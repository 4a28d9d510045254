'use strict';
// Mocha root hooks that report each test to the IDE. Loaded through the
// project's "mocha.require" loader only when the IDE runs the tests.
const path = require('path');
const trace = require('./solvanta_trace');

// The value of a command-line option as Mocha reads it: "--name value",
// "--name=value" or the short form "-x value".
function optionValue(argv, long, short) {
  let value = null;
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if ((arg === long || arg === short) && i + 1 < argv.length) value = argv[++i];
    else if (arg.startsWith(long + '=')) value = arg.slice(long.length + 1);
  }
  return value;
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// The filter that Mocha applies to full test titles, from its command line.
function titleFilter(argv) {
  const fgrep = optionValue(argv, '--fgrep', '-f');
  const grep = optionValue(argv, '--grep', '-g');
  const invert = argv.indexOf('--invert') >= 0 || argv.indexOf('-i') >= 0;
  let pattern = null;
  if (fgrep !== null) pattern = new RegExp(escapeRegExp(fgrep));
  else if (grep !== null) {
    try {
      pattern = new RegExp(grep);
    } catch (e) {
      pattern = null;
    }
  }
  return (title) => (pattern ? pattern.test(title) !== invert : true);
}

// The tests that will run below a suite: those the title filter keeps, not
// marked pending.
function countTests(suite, keep) {
  let count = 0;
  const visit = (s) => {
    s.tests.forEach((test) => {
      if (!test.isPending() && keep(test.fullTitle())) count++;
    });
    s.suites.forEach(visit);
  };
  visit(suite);
  return count;
}

function reference(test) {
  return { file_path: test.file ? path.resolve(test.file) : '', test_case: test.title };
}

const mochaHooks = {
  beforeAll() {
    const root = this.test && this.test.parent;
    if (root) trace.sendJson('START', { test_case_count: countTests(root, titleFilter(process.argv)) });
    trace.send('PID', String(process.pid));
  },
  async beforeEach() {
    const test = this.currentTest;
    if (!test) return;
    trace.sendJson('TESTSTART', reference(test));
    if (trace.paused()) {
      // Time spent paused is not the test's.
      this.timeout(0);
      await trace.holdWhilePaused();
    }
    // The test's own hooks and its body run traced.
    trace.traceLines(true);
  },
  afterEach() {
    trace.traceLines(false);
    const test = this.currentTest;
    if (!test) return;
    if (test.state === 'failed' || test.state === undefined) {
      trace.sendJson('TESTFAIL', reference(test));
      const message = test.state === 'failed' ? trace.failureMessage(test.err) : 'a hook before it failed';
      trace.send('OUTPUT', test.title + ': ' + message);
    } else {
      trace.sendJson('TESTPASS', reference(test));
    }
  },
};

function mochaGlobalTeardown() {
  trace.send('CLOSE', '{}');
}

module.exports = { mochaHooks, mochaGlobalTeardown, titleFilter, countTests };
