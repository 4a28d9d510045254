#!/usr/bin/env node
// Prints a beautified JavaScript file on standard output.
//   node beautify-node.js [-n] [-i SIZE] FILE
// -n ends the output with a line feed, -i sets the blanks per indentation
// level. Exit code 0 on success; 1 with a message on standard error when the
// arguments are wrong or the file cannot be read.
'use strict';

const fs = require('fs');

function fail(message) {
  process.stderr.write(`beautify-node: ${message}\n`);
  process.exit(1);
}

function parseArguments(args) {
  const options = { indent_size: 4, end_with_newline: false };
  let file = null;
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    if (arg === '-n') {
      options.end_with_newline = true;
    } else if (arg === '-i') {
      const size = Number(args[++i]);
      if (!Number.isInteger(size) || size < 0 || size > 16) {
        fail(`invalid indentation size: ${args[i]}`);
      }
      options.indent_size = size;
    } else if (file === null) {
      file = arg;
    } else {
      fail(`unexpected argument: ${arg}`);
    }
  }
  if (file === null) {
    fail('usage: beautify-node.js [-n] [-i SIZE] FILE');
  }
  return { options, file };
}

let beautify;
try {
  beautify = require('js-beautify').js;
} catch (e) {
  fail('the js-beautify library is not installed (run scripts/install-deps)');
}

const { options, file } = parseArguments(process.argv.slice(2));
let source;
try {
  source = fs.readFileSync(file, 'utf8');
} catch (e) {
  fail(`cannot read ${file}: ${e.message}`);
}
process.stdout.write(beautify(source, options));
