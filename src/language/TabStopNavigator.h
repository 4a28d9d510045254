#pragma once
// The cursor the editor moves through one expanded snippet's tab stops.
class Snippet;
class TabStop;

class TabStopNavigator {
public:
    explicit TabStopNavigator(const Snippet* snippet) : m_snippet(snippet) {}

    bool HasNext() const;
    // One stop forward; null (after moving) past the last stop, null without
    // moving when HasNext is false.
    TabStop* Next();
    TabStop* Current() const;
    // No current stop, or the current stop is the terminal stop 0.
    bool IsAtEnd() const;
    // Bytes of expanded text in front of the current stop, counting each
    // stop by its current text; 0 without a current stop.
    int OffsetOfCurrent() const;

    bool HasPrevious() const;
    TabStop* Previous();
    bool IsCurrent(const TabStop* stop) const;

    int GetPosition() const { return m_position; }
    // A copied snippet hands its copy of the navigator the new owner.
    void SetSnippet(const Snippet* snippet) { m_snippet = snippet; }

private:
    int Count() const;

    const Snippet* m_snippet;
    int m_position = -1;
};
