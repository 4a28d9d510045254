# Reads an RSpec file into its outline: example groups, hooks, helper
# methods and examples, each with the Ruby lines of its body. Shared by the
# converters to Pytest and to readable text. Line based: it follows the
# block structure (do/end, keyword blocks, multi-line braces) of the code
# that test files hold, not every corner of Ruby.
module RSpecOutline
  Group = Struct.new(:title, :line, :items)
  Example = Struct.new(:title, :line, :body, :pending)
  Hook = Struct.new(:kind, :scope, :line, :body)           # kind :before/:after, scope :all/:each
  Helper = Struct.new(:name, :params, :line, :body)
  Other = Struct.new(:text, :line)

  GROUP = /\A\s*(?:RSpec\.)?(?:describe|context|feature|example_group)\b\s*\(?\s*(.*?)\)?\s*(?:do|\{)\s*(?:\|[^|]*\|)?\s*\z/
  EXAMPLE = /\A\s*(it|specify|example|scenario|xit|xspecify|xexample|pending)\b\s*\(?\s*(.*?)\)?\s*(?:do|\{)\s*(?:\|[^|]*\|)?\s*\z/
  EXAMPLE_NO_BLOCK = /\A\s*(it|specify|example|scenario|xit|xspecify)\b\s*\(?\s*((?:"[^"]*"|'[^']*'))\s*\)?\s*\z/
  HOOK = /\A\s*(before|after|around)\b\s*(?:\(\s*:?(\w+)\s*\)|\s+:?(\w+))?\s*(?:do|\{)\s*(?:\|[^|]*\|)?\s*\z/
  DEF = /\A\s*def\s+(?:self\.)?([\w?!]+)\s*(?:\(([^)]*)\)|\s+(.*?))?\s*\z/

  module_function

  # The outline of the file's text: the list of top-level groups.
  def parse(text)
    lines = text.split(/\r?\n/, -1)
    lines.pop if lines.last == ""
    root = Group.new("", 0, [])
    index = 0
    index = parse_items(lines, index, root) while index < lines.length
    root.items.select { |item| item.is_a?(Group) }
  end

  # A string argument's value ("a", 'a', a constant name, "a" plus options).
  def title_of(argument)
    argument = argument.to_s.strip
    if (m = argument.match(/\A"((?:[^"\\]|\\.)*)"/))
      m[1].gsub(/\\(.)/, '\1')
    elsif (m = argument.match(/\A'((?:[^'\\]|\\.)*)'/))
      m[1].gsub(/\\([\\'])/, '\1')
    else
      argument.split(",").first.to_s.strip
    end
  end

  # How much a line opens (+1) or closes (-1) the block structure.
  def block_delta(line)
    code = strip_strings_and_comment(line).strip
    return 0 if code.empty?
    delta = 0
    delta += 1 if code =~ /\b(do)\s*(\|[^|]*\|)?\z/
    delta += 1 if code =~ /\A(if|unless|while|until|case|begin|def|class|module|for)\b/ && code !~ /\bend\z/
    delta += 1 if code =~ /=\s*(if|unless|case|begin)\b/ && code !~ /\bend\z/
    delta += 1 if code =~ /\{\s*(\|[^|]*\|)?\z/
    delta -= 1 if code =~ /\A(end|\})\b/ || code =~ /\A\}/
    delta
  end

  # The line with string contents and a trailing comment removed, so that
  # keywords inside them do not count.
  def strip_strings_and_comment(line)
    out = +""
    quote = nil
    i = 0
    while i < line.length
      c = line[i]
      if quote
        if c == "\\"
          i += 1
        elsif c == quote
          quote = nil
          out << c
        end
      elsif c == '"' || c == "'"
        quote = c
        out << c
      elsif c == "#"
        break
      else
        out << c
      end
      i += 1
    end
    out
  end

  # [code, trailing comment or nil]
  def split_comment(line)
    quote = nil
    i = 0
    while i < line.length
      c = line[i]
      if quote
        if c == "\\"
          i += 1
        elsif c == quote
          quote = nil
        end
      elsif c == '"' || c == "'"
        quote = c
      elsif c == "#"
        return [line[0...i].strip, line[i..].strip]
      end
      i += 1
    end
    [line.strip, nil]
  end

  # Lines of a block whose opener is at `index`, up to its closing line.
  # Returns [body lines, index after the closer].
  def block_body(lines, index)
    depth = 1
    body = []
    i = index + 1
    while i < lines.length
      d = block_delta(lines[i])
      closes = d < 0 && depth + d <= 0
      if closes
        return [dedent(body), i + 1]
      end
      depth += d
      body << lines[i]
      i += 1
    end
    [dedent(body), i]
  end

  def dedent(body)
    indents = body.reject { |l| l.strip.empty? }.map { |l| l[/\A */].length }
    cut = indents.min || 0
    body.map { |l| l.strip.empty? ? "" : l[cut..] }
  end

  # Reads one item of `group` at `index`; returns the next index.
  def parse_items(lines, index, group)
    line = lines[index]
    if (m = line.match(GROUP))
      body_end = nil
      child = Group.new(title_of(m[1]), index + 1, [])
      depth = 1
      i = index + 1
      while i < lines.length
        d = block_delta(lines[i])
        if d < 0 && depth + d <= 0 && lines[i].strip =~ /\A(end|\})/
          body_end = i
          break
        end
        if lines[i].match(GROUP) || lines[i].match(EXAMPLE) || lines[i].match(HOOK) || lines[i].match(DEF)
          i = parse_items(lines, i, child)
          next
        end
        if lines[i].match(EXAMPLE_NO_BLOCK)
          i = parse_items(lines, i, child)
          next
        end
        child.items << Other.new(lines[i].strip, i + 1) unless lines[i].strip.empty?
        depth += d
        i += 1
      end
      group.items << child
      return (body_end || i) + 1
    end
    if (m = line.match(EXAMPLE))
      body, next_index = block_body(lines, index)
      pending = m[1].start_with?("x") || m[1] == "pending"
      group.items << Example.new(title_of(m[2]), index + 1, body, pending)
      return next_index
    end
    if (m = line.match(EXAMPLE_NO_BLOCK))
      group.items << Example.new(title_of(m[2]), index + 1, [], true)
      return index + 1
    end
    if (m = line.match(HOOK))
      body, next_index = block_body(lines, index)
      scope = (m[2] || m[3] || "each").to_sym
      scope = :all if %i[all context suite].include?(scope)
      scope = :each if %i[each example].include?(scope)
      group.items << Hook.new(m[1].to_sym, scope, index + 1, body)
      return next_index
    end
    if (m = line.match(DEF))
      body, next_index = block_body(lines, index)
      params = (m[2] || m[3] || "").split(",").map(&:strip).reject(&:empty?)
      group.items << Helper.new(m[1], params, index + 1, body)
      return next_index
    end
    group.items << Other.new(line.strip, index + 1) unless line.strip.empty?
    index + 1
  end

  # Every example of a group and its subgroups, in file order, each with the
  # titles of the groups around it: [[group titles], example].
  def each_example(group, titles = [], &block)
    group.items.each do |item|
      case item
      when Group then each_example(item, titles + [item.title], &block)
      when Example then block.call(titles, item)
      end
    end
  end
end
