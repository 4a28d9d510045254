// Playwright Test settings; the site, browser and headless mode come from
// test_helper.js so that the IDE's settings apply to every run.
import { defineConfig } from '@playwright/test';

const helper = require('./test_helper');
// Loaded before Playwright sets up its reporters: inside the Solvanta IDE it
// adds the IDE's own.
require('./fixtures');

export default defineConfig({
  testDir: './tests',
  testIgnore: ['**/tmp.spec.js'],
  timeout: 60000,
  fullyParallel: false,
  workers: 1,
  reporter: [['list'], ['junit', { outputFile: process.env.PLAYWRIGHT_JUNIT_OUTPUT_NAME || 'test-results/junit.xml' }]],
  use: {
    baseURL: helper.baseUrl(),
    browserName: helper.browserName(),
    headless: helper.isHeadless(),
    launchOptions: helper.launchOptions(),
    trace: 'off',
  },
});
