# Prints an RSpec file as readable text: its groups, and each example's
# title with its steps as sentences.
#   ruby rspec_to_text.rb SPEC_FILE
require_relative "rspec_outline"

module RSpecToText
  LOCATORS = {
    "id" => "id", "name" => "name", "xpath" => "XPath", "css" => "CSS selector", "class" => "class",
    "class_name" => "class", "tag_name" => "tag", "link_text" => "link text", "link" => "link text",
    "partial_link_text" => "partial link text"
  }.freeze

  module_function

  def words(name)
    name.to_s.sub(/[?!]\z/, "").gsub(/([a-z\d])([A-Z])/, '\1 \2').tr("_", " ").strip.downcase
  end

  def sentence(text)
    text = text.strip
    text.empty? ? text : text[0].upcase + text[1..]
  end

  # "find_element(:id, 'q')" as "the element with id 'q'".
  def element(code)
    if (m = code.match(/find_elements?\s*\(\s*:(\w+)\s*(?:,|=>)\s*(.+?)\s*\)/)) ||
       (m = code.match(/\bfind(?:_all)?\s*\(?\s*:(\w+)\s*,\s*(.+?)\s*\)?\z/))
      "the element with #{LOCATORS[m[1]] || words(m[1])} #{m[2]}"
    else
      phrase(code)
    end
  end

  # An expression in words: "login_page.user_name" as "login page user name".
  def phrase(code)
    code = code.strip
    return code if code =~ /\A(["']).*\1\z/ || code =~ /\A[\d.]+\z/
    return element(code) if code =~ /find(_elements?|_all)?\b/
    return "the page title" if code =~ /\A(@|\$)?driver\.title\z/
    return "the page text" if code =~ /\A(page_text|(@|\$)?driver\.page_source)\z/
    return "the current URL" if code =~ /\A(@|\$)?driver\.current_url\z/
    code.sub(/\A[@$]+/, "").split(".").map { |part| part =~ /[("']/ ? part : words(part) }.join(" ")
  end

  MATCHERS = {
    /\Abe_displayed\z/ => "be displayed", /\Abe_truthy\z/ => "be true", /\Abe_falsey\z/ => "be false",
    /\Abe_nil\z/ => "be empty", /\Abe_empty\z/ => "be empty", /\Abe_enabled\z/ => "be enabled"
  }.freeze

  def matcher(text)
    text = text.strip.sub(/\A(eq|eql|equal)\b/, "equal")
    MATCHERS.each { |pattern, said| return said if text =~ pattern }
    if (m = text.match(/\A(\w+)\s*\(?\s*(.*?)\s*\)?\z/))
      return "#{words(m[1])} #{m[2]}".strip
    end
    text
  end

  # One Ruby statement as a sentence.
  def step(code)
    code = RSpecOutline.split_comment(code).first
    if (m = code.match(/\A(.+?)\s+(if|unless)\s+(.+)\z/)) && m[1] !~ /\A(if|unless|elsif|while)\b/
      return "#{step(m[1])} #{m[2]} #{phrase(m[3])}"
    end
    case code
    when /\Aif\s+(.+)\z/ then "If #{phrase(Regexp.last_match(1))}:"
    when /\Aunless\s+(.+)\z/ then "Unless #{phrase(Regexp.last_match(1))}:"
    when /\Aelsif\s+(.+)\z/ then "Otherwise if #{phrase(Regexp.last_match(1))}:"
    when /\Aelse\z/ then "Otherwise:"
    when /\A(.+)\.times\s+do\b.*\z/ then "Repeat #{Regexp.last_match(1)} times:"
    when /\A(.+)\.each\s+do\s*\|\s*(\w+)\s*\|\z/ then "For each #{words(Regexp.last_match(2))} of #{phrase(Regexp.last_match(1))}:"
    when /\A(?:try_for|try_until)\s*\(?\s*(\d+)\s*\)?\s*(?:do|\{)(.*?)\}?\z/
      inner = Regexp.last_match(2).strip
      "Within #{Regexp.last_match(1)} seconds#{inner.empty? ? ':' : ': ' + step(inner)}"
    when /\Aputs\s*\(?\s*(.+?)\s*\)?\z/ then "Print #{Regexp.last_match(1)}"
    when /\Aexpect\s*\((.+)\)\.(to|not_to|to_not)\s*\(?\s*(.+?)\)?\z/
      negated = Regexp.last_match(2) != "to" ? "not " : ""
      "Expect #{phrase(Regexp.last_match(1))} #{negated}to #{matcher(Regexp.last_match(3))}"
    when /\A(?:(@|\$)?driver|browser)\.(?:navigate\.to|get|goto)\s*\(?\s*(.+?)\s*\)?\z/, /\Avisit\s*\(?\s*(.+?)\s*\)?\z/
      "Go to #{Regexp.last_match(-1)}"
    when /\A(.+)\.send_keys\s*\(?\s*(.+?)\s*\)?\z/
      "Type #{Regexp.last_match(2)} into #{element(Regexp.last_match(1))}"
    when /\A(.+)\.click\z/
      "Click #{element(Regexp.last_match(1))}"
    when /\A(.+)\.clear\z/
      "Clear #{element(Regexp.last_match(1))}"
    when /\Aclick\s*\(?\s*:(\w+)\s*,\s*(.+?)\s*\)?\z/
      "Click the element with #{LOCATORS[Regexp.last_match(1)] || Regexp.last_match(1)} #{Regexp.last_match(2)}"
    when /\Asleep\s*\(?\s*([\d.]+)\s*\)?\z/
      "Wait #{Regexp.last_match(1)} second#{Regexp.last_match(1) == '1' ? '' : 's'}"
    when /\A(?:@|\$)?(\w+)\s*=\s*([A-Z]\w*)\.new\b/
      "On the #{words(Regexp.last_match(2))}"
    when /\A(?:@|\$)?(\w+)\s*=\s*(.+)\z/
      "Let #{words(Regexp.last_match(1))} be #{phrase(Regexp.last_match(2))}"
    when /\A(?:(?:@|\$)?\w+\.)?(\w+[?!]?)\s*\(\s*(.*)\s*\)\z/, /\A(?:(?:@|\$)?\w+\.)?(\w+[?!]?)\s+(.+)\z/
      "#{sentence(words(Regexp.last_match(1)))} #{Regexp.last_match(2)}".strip
    when /\A(?:(?:@|\$)?\w+\.)?(\w+[?!]?)\z/
      sentence(words(Regexp.last_match(1)))
    else
      code
    end
  end

  def steps(body, indent, out)
    depth = 0
    body.each do |line|
      stripped = line.strip
      next if stripped.empty? || stripped.start_with?("#")
      delta = RSpecOutline.block_delta(line)
      if stripped =~ /\A(else|elsif|rescue|ensure)\b/
        out << "#{indent}#{'  ' * [depth - 1, 0].max}- #{step(stripped)}"
        next
      end
      depth += delta if delta.negative?
      next if stripped =~ /\A(end|\})/
      out << "#{indent}#{'  ' * [depth, 0].max}- #{step(stripped)}"
      depth += delta if delta.positive?
    end
  end

  HOOKS = {
    %i[before all] => "Before all tests", %i[before each] => "Before each test",
    %i[after each] => "After each test", %i[after all] => "After all tests"
  }.freeze

  def group(item, indent, out)
    out << "#{indent}#{item.title}"
    item.items.each do |child|
      case child
      when RSpecOutline::Hook
        out << "#{indent}  #{HOOKS[[child.kind, child.scope]] || child.kind.to_s}:"
        steps(child.body, "#{indent}    ", out)
      when RSpecOutline::Example
        out << "#{indent}  #{child.title}#{child.pending ? ' (pending)' : ''}"
        steps(child.body, "#{indent}    ", out)
      when RSpecOutline::Group
        group(child, "#{indent}  ", out)
      end
    end
  end

  def convert(text)
    out = []
    RSpecOutline.parse(text).each_with_index do |item, i|
      out << "" if i.positive?
      group(item, "", out)
    end
    out.join("\n")
  end
end

if $PROGRAM_NAME == __FILE__
  if ARGV.length != 1
    warn "usage: ruby rspec_to_text.rb SPEC_FILE"
    exit 2
  end
  puts RSpecToText.convert(File.read(ARGV[0], encoding: "UTF-8"))
end
