# Converts the RSpec tests and page classes of a Selenium project into the
# Pytest project that the IDE has just scaffolded:
#   ruby rspec_to_pytest_project.rb RSPEC_PROJECT_FOLDER PYTEST_PROJECT_FOLDER
# Each spec/**/*_spec.rb becomes tests/test_<name>.py with one test per
# example; each page class in pages/ becomes a Python page class. A line that
# has no Python form is kept as a comment, so every written file compiles.
require "fileutils"
require "open3"
require_relative "rspec_outline"
require_relative "ruby_to_python"

module RSpecToPytest
  module_function

  def snake(text)
    s = text.to_s.gsub(/([a-z\d])([A-Z])/, '\1_\2').downcase.gsub(/[^a-z0-9]+/, "_").gsub(/\A_+|_+\z/, "")
    s.empty? ? "example" : s
  end

  def camel(text)
    s = text.to_s.split(/[^A-Za-z0-9]+/).reject(&:empty?).map { |w| w[0].upcase + w[1..] }.join
    s = "Exported" if s.empty?
    s = "N#{s}" if s =~ /\A\d/
    s
  end

  def unique(name, taken)
    candidate = name
    n = 2
    while taken.include?(candidate)
      candidate = "#{name}_#{n}"
      n += 1
    end
    taken << candidate
    candidate
  end

  def block(lines, scope, indent, returns = false)
    out = RubyToPython.body(lines, scope, indent)
    return out + ["#{indent}pass"] if out.empty? || out.all? { |l| l.strip.start_with?("#") }
    return_last(out, indent) if returns
    out
  end

  # A Ruby method answers its last expression; the Python one says so.
  def return_last(out, indent)
    index = out.rindex { |l| !l.strip.start_with?("#") }
    line = out[index]
    return unless line.start_with?(indent) && line[indent.length] != " "
    code = line.strip
    return if code =~ /\A(if|elif|else|for|while|try|except|finally|return|raise|assert|pass|print|del|import|from)\b/
    return if code =~ /\A[\w.\[\]'"]+\s*([-+*\/%]|\/\/)?=[^=]/
    out[index] = "#{indent}return #{code}"
  end

  # Page classes: class name => module name, from pages/*.rb.
  def page_classes(project)
    pages = {}
    Dir.glob(File.join(project, "pages", "*.rb")).sort.each do |file|
      File.read(file, encoding: "UTF-8").scan(/^\s*class\s+([A-Z]\w*)/) do |(name)|
        pages[name] = File.basename(file, ".rb")
      end
    end
    pages
  end

  def imports(text, pages)
    used = pages.keys.select { |name| text =~ /\b#{name}\b/ }
    used.map { |name| "from pages.#{pages[name]} import #{name}  # noqa: E402" }
  end

  def convert_spec(file, pages)
    groups = RSpecOutline.parse(File.read(file, encoding: "UTF-8"))
    body = []
    class_names = []
    groups.each do |group|
      body << ""
      body << ""
      body.concat(test_class(group, class_names))
    end
    text = body.join("\n")
    header = [
      "# Converted from #{File.basename(file)} by Solvanta.",
      "import os",
      "import re  # noqa: F401",
      "import sys",
      "import time  # noqa: F401",
      "",
      "import pytest  # noqa: F401",
      "",
      "# The test helper and the pages live in the project folder, one level up.",
      "sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), \"..\"))",
      "",
      "from selenium.webdriver.common.by import By  # noqa: E402,F401",
      "",
      "from test_helper import TestHelper  # noqa: E402"
    ] + imports(text, pages)
    (header + body).join("\n") + "\n"
  end

  def test_class(group, class_names)
    name = unique("Test#{camel(group.title)}", class_names)
    helpers = []
    collect_helpers(group, helpers)
    lines = ["class #{name}(TestHelper):"]
    hooks = group.items.grep(RSpecOutline::Hook)
    { %i[before all] => "setup_class", %i[after all] => "teardown_class" }.each do |(kind, scope), python|
      hook = hooks.find { |h| h.kind == kind && h.scope == scope }
      next unless hook
      lines << ""
      lines << "    @classmethod"
      lines << "    def #{python}(cls):"
      lines.concat(block(hook.body, RubyToPython::Scope.new("cls", [], helpers), "        "))
    end
    { %i[before each] => "setup_method", %i[after each] => "teardown_method" }.each do |(kind, scope), python|
      hook = hooks.find { |h| h.kind == kind && h.scope == scope }
      next unless hook
      lines << ""
      lines << "    def #{python}(self, method):"
      lines.concat(block(hook.body, RubyToPython::Scope.new("self", ["method"], helpers), "        "))
    end
    helper_defs(group, helpers).each do |helper|
      lines << ""
      python = helper.name.end_with?("?") ? "is_#{helper.name.chomp('?')}" : helper.name.chomp("!")
      params = helper.params.map { |p| p.sub(/\A[*&]+/, "").sub(/\s*=\s*/, "=") }
      lines << "    def #{python}(#{(['self'] + params).join(', ')}):"
      names = params.map { |p| p.split("=").first }
      lines.concat(block(helper.body, RubyToPython::Scope.new("self", names, helpers), "        ", true))
    end
    taken = []
    examples(group, [], [], []).each do |titles, example, before, after|
      lines << ""
      test = unique("test_#{snake((titles + [example.title]).join(' '))}", taken)
      lines << "    def #{test}(self):"
      lines << "        \"\"\"#{(titles + [example.title]).join(' ').gsub('\\', '\\\\\\\\').gsub('"', '\\"')}\"\"\""
      if example.pending
        lines << "        pytest.skip(\"not yet implemented\")"
        next
      end
      scope = RubyToPython::Scope.new("self", [], helpers)
      statements = before + example.body + after
      lines.concat(block(statements, scope, "        "))
    end
    lines << "    pass" if lines.length == 1
    lines
  end

  # Examples of a group and its subgroups; the hooks of subgroups run inside
  # each of their examples.
  def examples(group, titles, before, after, top = true)
    found = []
    group.items.each do |item|
      case item
      when RSpecOutline::Example
        found << [titles, item, before, after]
      when RSpecOutline::Group
        hooks = item.items.grep(RSpecOutline::Hook)
        inner_before = before + hooks.select { |h| h.kind == :before }.flat_map(&:body)
        inner_after = hooks.select { |h| h.kind == :after }.flat_map(&:body) + after
        found.concat(examples(item, titles + [item.title], inner_before, inner_after, false))
      end
    end
    found
  end

  def collect_helpers(group, names)
    group.items.each do |item|
      names << item.name if item.is_a?(RSpecOutline::Helper)
      collect_helpers(item, names) if item.is_a?(RSpecOutline::Group)
    end
  end

  def helper_defs(group, names, found = [])
    group.items.each do |item|
      found << item if item.is_a?(RSpecOutline::Helper)
      helper_defs(item, names, found) if item.is_a?(RSpecOutline::Group)
    end
    found
  end

  def convert_page(file)
    text = File.read(file, encoding: "UTF-8")
    lines = text.split(/\r?\n/)
    out = [
      "# Converted from #{File.basename(file)} by Solvanta.",
      "import re  # noqa: F401",
      "import time  # noqa: F401",
      "",
      "from selenium.webdriver.common.by import By  # noqa: F401",
      "",
      "from pages.abstract_page import AbstractPage"
    ]
    i = 0
    while i < lines.length
      if (m = lines[i].match(/\A\s*class\s+([A-Z]\w*)\s*(?:<\s*([\w:]+))?/))
        body, i = RSpecOutline.block_body(lines, i)
        base = m[2] ? m[2].split("::").last : "object"
        out << ""
        out << ""
        out << "class #{m[1]}(#{base}):"
        methods = body.map { |l| l[/\A\s*def\s+(?:self\.)?([\w?!]+)/, 1] }.compact
        out.concat(page_body(body, methods))
      else
        i += 1
      end
    end
    out.join("\n") + "\n"
  end

  def page_body(lines, methods)
    out = []
    i = 0
    while i < lines.length
      if (m = lines[i].match(RSpecOutline::DEF))
        body, i = RSpecOutline.block_body(lines, i)
        name = m[1] == "initialize" ? "__init__" : m[1]
        name = name.end_with?("?") ? "is_#{name.chomp('?')}" : name.chomp("!")
        params = (m[2] || m[3] || "").split(",").map(&:strip).reject(&:empty?).map { |p| p.sub(/\s*=\s*/, "=") }
        out << ""
        out << "    def #{name}(#{(['self'] + params).join(', ')}):"
        scope = RubyToPython::Scope.new("self", params.map { |p| p.split("=").first }, methods,
                                        RubyToPython::PAGE_HELPERS)
        out.concat(block(body, scope, "        ", name != "__init__"))
      else
        i += 1
      end
    end
    out.empty? ? ["    pass"] : out
  end

  CHECK = "import ast, sys\ntry:\n    ast.parse(open(sys.argv[1], encoding='utf-8').read())\n" \
          "except SyntaxError as e:\n    print(e.lineno or 0)\n    sys.exit(1)\n"

  # Turns the lines the Python compiler refuses into comments, one at a time.
  def make_compile(path)
    200.times do
      out, _, status = Open3.capture3("python3", "-c", CHECK, path)
      return true if status.success?
      return false if out.strip.empty? # python3 itself failed
      lines = File.read(path, encoding: "UTF-8").split("\n", -1)
      index = out.to_i - 1
      index = lines.rindex { |l| !l.strip.empty? } if index.negative? || index >= lines.length
      return false unless index
      line = lines[index]
      return false if line.strip.start_with?("pass  # not converted:")
      lines[index] = "#{line[/\A */]}pass  # not converted: #{line.strip}"
      File.write(path, lines.join("\n"))
    end
    false
  end
end

if $PROGRAM_NAME == __FILE__
  if ARGV.length != 2
    warn "usage: ruby rspec_to_pytest_project.rb RSPEC_PROJECT_FOLDER PYTEST_PROJECT_FOLDER"
    exit 2
  end
  project, export = ARGV.map { |a| File.expand_path(a) }
  abort "no such folder: #{project}" unless File.directory?(project)
  FileUtils.mkdir_p(File.join(export, "tests"))
  FileUtils.mkdir_p(File.join(export, "pages"))
  # The scaffold's placeholder test is not part of the converted project.
  placeholder = File.join(export, "tests", "new_test.py")
  File.delete(placeholder) if File.file?(placeholder)
  pages = RSpecToPytest.page_classes(project)
  written = []
  Dir.glob(File.join(project, "pages", "*.rb")).sort.each do |file|
    next if File.basename(file) == "abstract_page.rb"
    target = File.join(export, "pages", File.basename(file, ".rb") + ".py")
    File.write(target, RSpecToPytest.convert_page(file))
    written << target
  end
  taken = []
  Dir.glob(File.join(project, "spec", "**", "*_spec.rb")).sort.each do |file|
    relative = file.delete_prefix(File.join(project, "spec") + "/").delete_suffix("_spec.rb")
    name = RSpecToPytest.unique("test_#{RSpecToPytest.snake(relative)}", taken)
    target = File.join(export, "tests", name + ".py")
    File.write(target, RSpecToPytest.convert_spec(file, pages))
    written << target
  end
  failed = written.reject { |path| RSpecToPytest.make_compile(path) }
  written.each { |path| puts "Converted #{path}" }
  failed.each { |path| warn "Could not make #{path} compile" }
  exit(failed.empty? ? 0 : 1)
end
