# Translates the Ruby statements of Selenium tests and page classes into
# Python, line by line: the calls of selenium-webdriver and of our project
# scaffolds, RSpec expectations, the usual block forms and literals. What it
# cannot translate comes out as Python that the caller checks with the
# Python compiler and turns into a comment.
module RubyToPython
  BY = {
    "id" => "By.ID", "name" => "By.NAME", "xpath" => "By.XPATH", "css" => "By.CSS_SELECTOR",
    "css_selector" => "By.CSS_SELECTOR", "class" => "By.CLASS_NAME", "class_name" => "By.CLASS_NAME",
    "tag_name" => "By.TAG_NAME", "link_text" => "By.LINK_TEXT", "link" => "By.LINK_TEXT",
    "partial_link_text" => "By.PARTIAL_LINK_TEXT"
  }.freeze

  # Attributes that Python's Selenium reads without a call.
  PROPERTIES = %w[text tag_name size location rect title current_url page_source window_handles
                  current_window_handle name driver browser session_id].freeze

  RENAMED = {
    "attribute" => "get_attribute", "property" => "get_property", "downcase" => "lower", "upcase" => "upper",
    "start_with?" => "startswith", "end_with?" => "endswith", "quit" => "quit", "close" => "close",
    "execute_script" => "execute_script", "save_screenshot" => "save_screenshot", "strip" => "strip",
    "find_elements" => "find_elements", "find_element" => "find_element"
  }.freeze

  # What the Pytest scaffold's TestHelper gives every test (Ruby name =>
  # Python name).
  TEST_HELPERS = {
    "site_url" => "site_url", "base_url" => "base_url", "start_browser" => "start_browser",
    "debugging?" => "is_debugging"
  }.freeze

  # What the scaffold's AbstractPage gives every page; nil: a property.
  PAGE_HELPERS = {
    "page_text" => "page_text", "find" => "find", "find_all" => "find_all", "displayed?" => "is_displayed",
    "enter_text" => "enter_text", "click" => "click", "verify_text" => "verify_text",
    "title" => nil, "current_url" => nil
  }.freeze

  # Context of one method body: the receiver word ("self" or "cls"), the
  # names that are local (parameters, assigned variables) and the bare names
  # that are methods of the class.
  class Scope
    attr_reader :me, :locals, :methods, :helpers

    def initialize(me, locals = [], methods = [], helpers = TEST_HELPERS)
      @me = me
      @locals = locals.dup
      @methods = methods
      @helpers = helpers
    end
  end

  module_function

  # Python lines for the Ruby lines of one body, indented by `indent`.
  # Returns [] for an empty body (the caller adds "pass").
  def body(lines, scope, indent)
    out = []
    levels = []                  # one entry per open Ruby block: true when it indents
    lines.each do |raw|
      line = raw.strip
      next if line.empty?
      depth = indent + "    " * levels.count(true)
      if line.start_with?("#")
        out << depth + line
        next
      end
      code = RSpecOutline.strip_strings_and_comment(line).strip
      if code =~ /\A(end|\})\b/ || code == "}"
        levels.pop
        next
      end
      if code =~ /\A(elsif|else|rescue|ensure|when)\b/
        inner = indent + "    " * [levels.count(true) - 1, 0].max
        out << inner + block_line(line, scope)
        next
      end
      opened = RSpecOutline.block_delta(line) > 0
      if opened
        translated = block_line(line, scope)
        if translated
          out << depth + translated
          levels << true
        else
          out << depth + "# " + line
          levels << false
        end
        next
      end
      statement(line, scope).each { |l| out << depth + l }
    end
    out
  end

  # The Python header of a block-opening Ruby line, or nil for a block that
  # has no Python form (its body then runs inline).
  def block_line(line, scope)
    code, comment = split_comment(line)
    tail = comment ? "  " + comment : ""
    case code
    when /\Aif\s+(.+)\z/ then "if #{expr(Regexp.last_match(1), scope)}:#{tail}"
    when /\Aunless\s+(.+)\z/ then "if not (#{expr(Regexp.last_match(1), scope)}):#{tail}"
    when /\Aelsif\s+(.+)\z/ then "elif #{expr(Regexp.last_match(1), scope)}:#{tail}"
    when /\Aelse\z/ then "else:#{tail}"
    when /\Awhile\s+(.+?)(\s+do)?\z/ then "while #{expr(Regexp.last_match(1), scope)}:#{tail}"
    when /\Auntil\s+(.+?)(\s+do)?\z/ then "while not (#{expr(Regexp.last_match(1), scope)}):#{tail}"
    when /\Abegin\z/ then "try:#{tail}"
    when /\Arescue\s*(?:[\w:]+\s*)?=>\s*(\w+)\z/
      scope.locals << Regexp.last_match(1)
      "except Exception as #{Regexp.last_match(1)}:#{tail}"
    when /\Arescue\b.*\z/ then "except Exception:#{tail}"
    when /\Aensure\z/ then "finally:#{tail}"
    when /\A(.+)\.each\s+do\s*\|\s*(\w+)\s*\|\z/, /\A(.+)\.each\s*\{\s*\|\s*(\w+)\s*\|\z/
      scope.locals << Regexp.last_match(2)
      "for #{Regexp.last_match(2)} in #{expr(Regexp.last_match(1), scope)}:#{tail}"
    when /\A(.+)\.each_with_index\s+do\s*\|\s*(\w+)\s*,\s*(\w+)\s*\|\z/
      scope.locals.push(Regexp.last_match(2), Regexp.last_match(3))
      "for #{Regexp.last_match(3)}, #{Regexp.last_match(2)} in enumerate(#{expr(Regexp.last_match(1), scope)}):#{tail}"
    when /\A(.+)\.times\s+do(?:\s*\|\s*(\w+)\s*\|)?\z/
      name = Regexp.last_match(2) || "_"
      scope.locals << name
      "for #{name} in range(#{expr(Regexp.last_match(1), scope)}):#{tail}"
    when /\A(?:try_for|try_until|wait_until)\b/
      nil
    end
  end

  def split_comment(line)
    RSpecOutline.split_comment(line)
  end

  # One Ruby statement as Python lines.
  def statement(line, scope)
    code, comment = split_comment(line)
    tail = comment ? "  " + comment : ""
    # Modifiers: "stmt if cond", "stmt unless cond".
    if (m = code.match(/\A(.+?)\s+(if|unless)\s+(.+)\z/)) && balanced?(m[1])
      condition = expr(m[3], scope)
      condition = "not (#{condition})" if m[2] == "unless"
      return ["if #{condition}:#{tail}", "    " + statement(m[1], scope).first]
    end
    return ["pass#{tail}"] if code =~ /\A(require|require_relative|load|include|extend)\b/
    if (m = code.match(/\Asleep\s*\(?\s*([^)]+?)\s*\)?\z/))
      return ["time.sleep(#{expr(m[1], scope)})#{tail}"]
    end
    if (m = code.match(/\Aexpect\s*\(/))
      return [expectation(code, scope) + tail]
    end
    if (m = code.match(/\Araise\s+(.+)\z/))
      return ["raise Exception(#{expr(m[1], scope)})#{tail}"]
    end
    if (m = code.match(/\Aputs\s+(.+)\z/)) || (m = code.match(/\Aputs\s*\((.*)\)\z/))
      return ["print(#{expr(m[1], scope)})#{tail}"]
    end
    if (m = code.match(/\Areturn\s*(.*)\z/))
      return ["return #{expr(m[1], scope)}".rstrip + tail]
    end
    if (m = code.match(/\Asuper\s*(?:\((.*)\)|\s+(.*))?\z/))
      return ["super().__init__(#{expr(m[1] || m[2] || '', scope)})#{tail}"]
    end
    if (m = code.match(/\A(@{0,2}\$?\w+)\s*(\|\||\+|-|\*)?=\s*(.+)\z/)) && m[1] !~ /\A(if|unless|while)\z/
      target = m[1]
      value = expr(m[3], scope)
      name = target.sub(/\A[@$]+/, "")
      if target.start_with?("@", "$")
        return ["#{scope.me}.#{name} = #{value}#{tail}"] unless m[2]
        return ["#{scope.me}.#{name} = getattr(#{scope.me}, #{name.inspect}, None) or #{value}#{tail}"] if m[2] == "||"
        return ["#{scope.me}.#{name} #{m[2]}= #{value}#{tail}"]
      end
      scope.locals << name
      return ["#{name} = #{value}#{tail}"] unless m[2]
      return ["#{name} = #{name} or #{value}#{tail}"] if m[2] == "||"
      return ["#{name} #{m[2]}= #{value}#{tail}"]
    end
    [expr(command_call(code), scope) + tail]
  end

  # "a.b 'x', 1" (a call without parentheses) becomes "a.b('x', 1)".
  def command_call(code)
    if (m = code.match(/\A([A-Za-z_@$][\w.@$]*[?!]?)\s+(["':\w@$\[-].*)\z/)) &&
       m[2] !~ /\A(if|unless|and|or|do)\b/ && m[2] !~ /\A[-+*\/%<>=!]/ && !m[1].empty?
      "#{m[1]}(#{m[2]})"
    else
      code
    end
  end

  # An expectation: expect(actual).to / not_to matcher.
  def expectation(code, scope)
    open = code.index("(")
    close = matching(code, open)
    return "assert False, #{code.inspect}" unless close
    actual = expr(code[(open + 1)...close], scope)
    rest = code[(close + 1)..].strip
    m = rest.match(/\A\.(to|not_to|to_not)\s*\(?\s*(.*?)\)?\s*\z/)
    return "assert False, #{code.inspect}" unless m
    negate = m[1] != "to"
    matcher = m[2].strip
    test =
      case matcher
      when /\Abe_displayed\z/ then "#{actual}.is_displayed()"
      when /\Abe_enabled\z/ then "#{actual}.is_enabled()"
      when /\Abe_selected\z/ then "#{actual}.is_selected()"
      when /\Abe_truthy\z/, /\Abe\z/ then "#{actual}"
      when /\Abe_falsey\z/, /\Abe_falsy\z/ then "not #{actual}"
      when /\Abe_nil\z/ then "#{actual} is None"
      when /\Abe_empty\z/ then "len(#{actual}) == 0"
      when /\A(?:eq|eql|equal)\s*\(?(.+?)\)?\z/ then "#{actual} == #{expr(Regexp.last_match(1), scope)}"
      when /\Abe\s*\(\s*(true|false|nil)\s*\)\z/ then "#{actual} is #{expr(Regexp.last_match(1), scope)}"
      when /\Ainclude\s*\(?(.+?)\)?\z/ then "#{expr(Regexp.last_match(1), scope)} in #{actual}"
      when /\Astart_with\s*\(?(.+?)\)?\z/ then "#{actual}.startswith(#{expr(Regexp.last_match(1), scope)})"
      when /\Aend_with\s*\(?(.+?)\)?\z/ then "#{actual}.endswith(#{expr(Regexp.last_match(1), scope)})"
      when /\Abe\s*(>=|<=|>|<|==)\s*(.+)\z/ then "#{actual} #{Regexp.last_match(1)} #{expr(Regexp.last_match(2), scope)}"
      when %r{\Amatch\s*\(?\s*/(.*)/\s*\)?\z} then "re.search(r#{Regexp.last_match(1).inspect}, #{actual})"
      end
    return "assert False, #{code.inspect}" unless test
    negate ? "assert not (#{test})" : "assert #{test}"
  end

  def matching(text, open)
    depth = 0
    quote = nil
    i = open
    while i < text.length
      c = text[i]
      if quote
        i += 1 if c == "\\"
        quote = nil if c == quote
      elsif c == '"' || c == "'"
        quote = c
      elsif "([{".include?(c)
        depth += 1
      elsif ")]}".include?(c)
        depth -= 1
        return i if depth.zero?
      end
      i += 1
    end
    nil
  end

  def balanced?(text)
    depth = 0
    quote = nil
    text.each_char do |c|
      if quote
        quote = nil if c == quote
      elsif c == '"' || c == "'"
        quote = c
      elsif "([{".include?(c)
        depth += 1
      elsif ")]}".include?(c)
        depth -= 1
      end
    end
    depth.zero? && quote.nil?
  end

  # An expression: strings become Python strings (interpolation an f-string),
  # code parts have their words translated.
  def expr(text, scope, quote = '"')
    # "a.include?(b)" is a containment test: "(b) in (a)".
    text = text.gsub(/([\w.@$]+(?:\([^()]*\))?)\.include\?\s*\(([^()]*)\)/) do
      "(#{Regexp.last_match(2)}) in (#{Regexp.last_match(1)})"
    end
    out = +""
    i = 0
    code = +""
    flush = lambda do
      out << words(code, scope)
      code = +""
    end
    while i < text.length
      c = text[i]
      if c == '"' || c == "'"
        flush.call
        j = i + 1
        value = +""
        parts = []
        while j < text.length && text[j] != c
          if text[j] == "\\" && j + 1 < text.length
            value << text[j, 2]
            j += 2
          elsif c == '"' && text[j, 2] == '#{'
            close = matching(text, j + 1)
            break unless close
            parts << [:text, value]
            value = +""
            parts << [:code, text[(j + 2)...close]]
            j = close + 1
          else
            value << text[j]
            j += 1
          end
        end
        parts << [:text, value]
        out << python_string(parts, c, scope, quote)
        i = j + 1
      elsif c == ":" && text[i + 1] =~ /[a-z_]/ && (i.zero? || text[i - 1] !~ /[\w:]/)
        flush.call
        j = i + 1
        j += 1 while j < text.length && text[j] =~ /\w/
        name = text[(i + 1)...j]
        out << (BY[name] || "#{quote}#{name}#{quote}")
        i = j
      elsif c == "/" && code.strip.empty? || c == "/" && code =~ /[(,=]\s*\z/
        # A regular expression literal: kept as a raw string.
        flush.call
        j = i + 1
        j += (text[j] == "\\" ? 2 : 1) while j < text.length && text[j] != "/"
        out << "r#{text[(i + 1)...j].inspect}"
        i = j + 1
      else
        code << c
        i += 1
      end
    end
    flush.call
    out.strip
  end

  def python_string(parts, ruby_quote, scope, quote)
    other = quote == '"' ? "'" : '"'
    if parts.any? { |kind, _| kind == :code }
      body = parts.map do |kind, value|
        kind == :text ? escape(value, ruby_quote, quote).gsub("{", "{{").gsub("}", "}}") : "{#{expr(value, scope, other)}}"
      end.join
      "f#{quote}#{body}#{quote}"
    else
      "#{quote}#{escape(parts.map(&:last).join, ruby_quote, quote)}#{quote}"
    end
  end

  # Ruby string contents as the contents of a Python string in `quote`.
  def escape(value, ruby_quote, quote)
    if ruby_quote == "'"
      value = value.gsub(/\\([\\'])/, '\1')
      value.gsub("\\", "\\\\\\\\").gsub(quote, "\\#{quote}")
    else
      value.gsub(/(?<!\\)#{Regexp.escape(quote)}/) { "\\#{quote}" }.gsub("\\#", "#")
    end
  end

  # The code between strings: operators, literals, instance variables, the
  # driver, helpers and method calls.
  def words(code, scope)
    s = code.dup
    s = s.gsub("&&", " and ").gsub("||", " or ")
    s = s.gsub(/!(?!=)\s*/, "not ")
    s = s.gsub(/\bnil\b/, "None").gsub(/\btrue\b/, "True").gsub(/\bfalse\b/, "False")
    s = s.gsub(/\.nil\?/, " is None")
    s = s.gsub(/\.navigate\.to\b/, ".get").gsub(/\.navigate\.back\b/, ".back").gsub(/\.navigate\.refresh\b/, ".refresh")
    s = s.gsub(/\.navigate\.forward\b/, ".forward")
    s = s.gsub(/\b([A-Z]\w*)\.new\b(\(?)/) { "#{Regexp.last_match(1)}#{Regexp.last_match(2).empty? ? '()' : '('}" }
    s = s.gsub(/\.to_s\b/, ".__str__()").gsub(/\.to_i\b/, ".__int__()").gsub(/\.(length|size|count)\b(?!\()/, ".__len__()")
    # Methods after a dot: predicates, renamed ones, calls without parentheses.
    s = s.gsub(/(?<![\d\s])\.([A-Za-z_]\w*[?!]?)(\s*\()?/) do
      name = Regexp.last_match(1)
      paren = Regexp.last_match(2)
      python = RENAMED[name] || (name.end_with?("?") ? "is_#{name.chomp('?')}" : name.chomp("!"))
      if paren
        ".#{python}("
      elsif PROPERTIES.include?(name) || name =~ /\A__\w+__\z/
        ".#{python}"
      else
        ".#{python}()"
      end
    end
    s = s.gsub(/\)\(\)/, ")")
    s = s.gsub(/[@$]{1,2}(\w+)/) { "#{scope.me}.#{Regexp.last_match(1)}" }
    # Bare words: the driver, our helpers and the class's own methods.
    s = s.gsub(/(?<![.\w])([a-z_]\w*[?!]?)(\s*\()?/) do
      name = Regexp.last_match(1)
      paren = Regexp.last_match(2)
      if %w[and or not in is None True False self cls lambda if else for return].include?(name) || scope.locals.include?(name)
        "#{name}#{paren}"
      elsif name == "driver" || name == "browser"
        "#{scope.me}.driver#{paren}"
      elsif scope.helpers.key?(name) && scope.helpers[name].nil?
        "#{scope.me}.#{name}#{paren}"
      elsif scope.helpers.key?(name) || scope.methods.include?(name)
        python = scope.helpers[name] || name
        "#{scope.me}.#{python}#{paren || '()'}"
      else
        "#{name}#{paren}"
      end
    end
    s
  end
end
