# Tasks for running this project's tests on a build server. Each task runs
# the files named in TEST_FILES (comma separated), or all tests when unset,
# and leaves an XML report in KELVORANT_REPORT_DIR (default "reports").
require "shellwords"

module KelvorantTasks
  module_function

  def listed_files(*default_globs)
    files = (ENV["TEST_FILES"] || "").split(",").map(&:strip).reject(&:empty?)
    files.empty? ? default_globs.flat_map { |glob| Dir.glob(glob) }.uniq.sort : files
  end

  def report_dir
    ENV["KELVORANT_REPORT_DIR"] || "reports"
  end

  def run(*argv)
    puts argv.shelljoin
    system(*argv) || abort("Tests failed: #{argv.shelljoin}")
  end
end

namespace :kelvorant do
  desc "Run RSpec tests with the XML report"
  task :rspec do
    formatter = File.expand_path("kelvorant_rspec_formatter.rb", __dir__)
    KelvorantTasks.run("rspec", "--require", formatter, "--format", "KelvorantRspecFormatter",
                       "--format", "progress", *KelvorantTasks.listed_files("spec/**/*_spec.rb"))
  end

  desc "Run Cucumber features with the XML report"
  task :cucumber do
    KelvorantTasks.run("cucumber", "--format", "junit", "--out", KelvorantTasks.report_dir,
                       "--format", "progress", *KelvorantTasks.listed_files("features/**/*.feature"))
  end

  desc "Run pytest tests with the XML report"
  task :pytest do
    report = File.join(KelvorantTasks.report_dir, "pytest.xml")
    KelvorantTasks.run("python3", "-m", "pytest", "--junitxml=#{report}",
                       *KelvorantTasks.listed_files("tests/**/test_*.py", "tests/**/*_test.py"))
  end

  desc "Run Mocha tests with the XML report"
  task :mocha do
    KelvorantTasks.run("npx", "mocha", "--reporter", "xunit", "--reporter-option",
                       "output=#{File.join(KelvorantTasks.report_dir, 'mocha.xml')}",
                       *KelvorantTasks.listed_files("spec/**/*.js"))
  end

  desc "Run Playwright tests with the XML report"
  task :playwright do
    ENV["PLAYWRIGHT_JUNIT_OUTPUT_NAME"] ||= File.join(KelvorantTasks.report_dir, "playwright.xml")
    KelvorantTasks.run("npx", "playwright", "test", "--reporter=junit,list",
                       *(ENV["TEST_FILES"] || "").split(",").map(&:strip).reject(&:empty?))
  end
end
