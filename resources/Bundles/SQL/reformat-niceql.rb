#!/usr/bin/env ruby
# frozen_string_literal: true

# Prints an SQL file laid out one clause per line with upper-case keywords.
#
#   ruby reformat-niceql.rb FILE
#
# Sub-queries in parentheses are indented by INDENT_SIZE blanks (default 2),
# as are the conditions joined by AND / OR. Strings, quoted names and
# comments are kept as written. Exit code 0 with the text on standard output;
# 1 with a message on standard error for an unterminated string or comment;
# 2 for wrong arguments or an unreadable file.

require 'set'

module NiceSql
  KEYWORDS = %w[
    ADD ALL ALTER AND AS ASC BETWEEN BY CASE CHECK COLUMN CONSTRAINT CREATE CROSS
    DEFAULT DELETE DESC DISTINCT DROP ELSE END EXCEPT EXISTS FALSE FETCH FIRST
    FOREIGN FROM FULL GROUP HAVING IF IN INDEX INNER INSERT INTERSECT INTO IS JOIN
    KEY LEFT LIKE LIMIT NATURAL NEXT NOT NULL OFFSET ON ONLY OR ORDER OUTER PRIMARY
    REFERENCES REPLACE RETURNING RIGHT ROWS SELECT SET TABLE THEN TOP TRUE UNION
    UNIQUE UPDATE USING VALUES VIEW WHEN WHERE WITH
  ].to_set
  # Words that start a clause on a line of its own, longest phrase first.
  CLAUSES = [
    %w[GROUP BY], %w[ORDER BY], %w[INSERT INTO], %w[DELETE FROM], %w[UNION ALL],
    %w[LEFT OUTER JOIN], %w[RIGHT OUTER JOIN], %w[FULL OUTER JOIN],
    %w[LEFT JOIN], %w[RIGHT JOIN], %w[FULL JOIN], %w[INNER JOIN], %w[CROSS JOIN],
    %w[NATURAL JOIN], %w[JOIN], %w[SELECT], %w[FROM], %w[WHERE], %w[HAVING],
    %w[LIMIT], %w[OFFSET], %w[UNION], %w[EXCEPT], %w[INTERSECT], %w[VALUES],
    %w[UPDATE], %w[SET], %w[RETURNING], %w[WITH]
  ].freeze
  CONDITION_WORDS = %w[AND OR].freeze

  class Error < StandardError; end

  Token = Struct.new(:kind, :text)

  module_function

  def indent_size
    value = Integer(ENV.fetch('INDENT_SIZE', '2'), 10)
    value.between?(0, 16) ? value : 2
  rescue ArgumentError
    2
  end

  def tokenize(sql)
    tokens = []
    i = 0
    while i < sql.size
      rest = sql[i..]
      case rest
      when /\A\s+/
        i += Regexp.last_match(0).size
        next
      when /\A--[^\n]*/
        tokens << Token.new(:line_comment, Regexp.last_match(0).rstrip)
      when %r{\A/\*}
        stop = sql.index('*/', i + 2) or raise Error, "unterminated comment at offset #{i}"
        tokens << Token.new(:comment, sql[i...(stop + 2)])
      when /\A'/, /\A"/, /\A`/
        tokens << Token.new(:quoted, quoted(sql, i))
      when /\A\d+(\.\d+)?([eE][-+]?\d+)?/, /\A\.\d+/
        tokens << Token.new(:number, Regexp.last_match(0))
      when /\A[[:alpha:]_][[:alnum:]_$]*/
        word = Regexp.last_match(0)
        upper = word.upcase
        tokens << (KEYWORDS.include?(upper) ? Token.new(:keyword, upper) : Token.new(:word, word))
      when /\A(<>|<=|>=|!=|\|\||::|[-+*\/%=<>(),.;])/
        tokens << Token.new(:symbol, Regexp.last_match(0))
      else
        tokens << Token.new(:symbol, rest[0])
      end
      i += tokens.last.text.size
    end
    tokens
  end

  # A quoted string or name from offset i; a doubled quote stands for one.
  def quoted(sql, i)
    quote = sql[i]
    j = i + 1
    loop do
      j = sql.index(quote, j) or raise Error, "unterminated #{quote} quote at offset #{i}"
      return sql[i..j] unless sql[j + 1] == quote

      j += 2
    end
  end

  def clause_at(tokens, index)
    CLAUSES.find do |words|
      words.each_with_index.all? do |word, k|
        token = tokens[index + k]
        token && token.kind == :keyword && token.text == word
      end
    end
  end

  # Lays the tokens out: each clause starts a line at the current depth,
  # AND / OR a line one level deeper, a parenthesised SELECT opens a level.
  def format(sql, width)
    tokens = tokenize(sql)
    lines = []
    line = nil
    depth = 0
    parens = [] # for each open parenthesis: did it open a sub-query level?
    start_line = lambda do |level|
      lines << line if line && !line.strip.empty?
      line = +(' ' * (width * level))
    end
    append = lambda do |text, glue|
      start_line.call(depth) if line.nil?
      line << ' ' if glue && !line.strip.empty? && !line.end_with?('(', '.')
      line << text
    end

    index = 0
    while index < tokens.size
      token = tokens[index]
      clause = clause_at(tokens, index)
      if clause
        start_line.call(depth)
        line << clause.join(' ')
        index += clause.size
        next
      end

      case token.kind
      when :line_comment
        append.call(token.text, true)
        lines << line
        line = nil
      when :keyword
        if CONDITION_WORDS.include?(token.text) && !between_operand?(tokens, index)
          start_line.call(depth + 1)
          line << token.text
        else
          append.call(token.text, true)
        end
      when :symbol
        case token.text
        when '('
          subquery = tokens[index + 1]&.kind == :keyword &&
                     %w[SELECT WITH].include?(tokens[index + 1].text)
          append.call('(', !function_call?(tokens, index))
          parens << subquery
          depth += 1 if subquery
        when ')'
          if parens.pop
            depth -= 1
            start_line.call(depth)
          end
          line ||= +(' ' * (width * depth))
          line << ')'
        when ',', ';'
          line ||= +(' ' * (width * depth))
          line << token.text
          if token.text == ';'
            lines << line
            line = nil
            depth = 0
            parens.clear
          end
        when '.', '::'
          line ||= +(' ' * (width * depth))
          line << token.text
        else
          append.call(token.text, !(line && line.end_with?('.', '::')))
        end
      else
        append.call(token.text, !(line && line.end_with?('.', '::')))
      end
      index += 1
    end
    lines << line if line && !line.strip.empty?
    lines.map(&:rstrip).join("\n") + (lines.empty? ? '' : "\n")
  end

  # "x BETWEEN 1 AND 2": that AND belongs to the BETWEEN.
  def between_operand?(tokens, index)
    return false unless tokens[index].text == 'AND'

    (index - 1).downto([index - 4, 0].max) do |k|
      return true if tokens[k].kind == :keyword && tokens[k].text == 'BETWEEN'
      return false if tokens[k].kind == :keyword && tokens[k].text != 'NOT'
    end
    false
  end

  # "count(" or "foo.bar(": no blank before the parenthesis.
  def function_call?(tokens, index)
    before = tokens[index - 1]
    return false if index.zero? || before.nil?

    before.kind == :word || (before.kind == :quoted && before.text.start_with?('"', '`'))
  end

  def main(argv)
    if argv.size != 1
      warn 'usage: ruby reformat-niceql.rb FILE'
      return 2
    end
    begin
      sql = File.read(argv.first, mode: 'rb').force_encoding(Encoding::UTF_8)
    rescue SystemCallError => e
      warn "reformat-niceql: cannot read #{argv.first}: #{e.message}"
      return 2
    end
    unless sql.valid_encoding?
      warn "reformat-niceql: #{argv.first} is not UTF-8 text"
      return 1
    end
    $stdout.write(format(sql, indent_size))
    0
  rescue Error => e
    warn "reformat-niceql: #{argv.first}: #{e.message}"
    1
  end
end

exit NiceSql.main(ARGV) if $PROGRAM_NAME == __FILE__
