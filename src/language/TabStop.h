#pragma once
// The numbered places of an expanded snippet that Tab visits. Texts are
// UTF-8 byte strings: their lengths are editor positions.
#include <memory>
#include <string>

class TabStop {
public:
    virtual ~TabStop() = default;

    // Matches the whole source; false (number left at -1) when it does not fit.
    virtual bool Parse() = 0;
    // A copy of the same kind, for copies of the snippet that owns it.
    virtual std::unique_ptr<TabStop> Clone() const = 0;
    // The class name the offset diagnostics print.
    virtual const char* GetClassName() const = 0;

    int GetIndex() const { return m_number; }
    const std::string& GetSource() const { return m_source; }
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }
    bool HasDefault() const { return m_hasDefault; }
    // "TabStop[<number>]: <source>" on the diagnostic output.
    void Dump() const;

protected:
    explicit TabStop(const std::string& source) : m_source(source) {}
    // The stop number from decimal digits; throws std::out_of_range when
    // they do not fit a signed 32-bit number.
    static int ParseNumber(const std::string& digits);

    bool m_hasDefault = false;
    std::string m_source;
    int m_number = -1;
    std::string m_text;
};

// "$1" or "${1}": a stop without default text.
class TabStopBasic : public TabStop {
public:
    explicit TabStopBasic(const std::string& source);
    bool Parse() override;
    std::unique_ptr<TabStop> Clone() const override { return std::make_unique<TabStopBasic>(*this); }
    const char* GetClassName() const override { return "TabStopBasic"; }
};

// "${1:text}": a stop whose default text is selected when the caret arrives.
class TabStopWithDefault : public TabStop {
public:
    explicit TabStopWithDefault(const std::string& source);
    bool Parse() override;
    std::unique_ptr<TabStop> Clone() const override { return std::make_unique<TabStopWithDefault>(*this); }
    const char* GetClassName() const override { return "TabStopWithDefault"; }
};

// "${1/pattern/format/options}": recognised, the transformation not applied.
class TabStopWithTransformer : public TabStop {
public:
    explicit TabStopWithTransformer(const std::string& source);
    bool Parse() override;
    std::unique_ptr<TabStop> Clone() const override { return std::make_unique<TabStopWithTransformer>(*this); }
    const char* GetClassName() const override { return "TabStopWithTransformer"; }
};
