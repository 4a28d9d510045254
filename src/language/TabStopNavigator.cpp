/*
 * Walks the tab stops of one expanded snippet by an index into the snippet's stop order, starting
 * at -1, in front of the first stop. Next and Previous move the index and leave it to Current to
 * turn it into a stop or null. OffsetOfCurrent keeps no state: it sums the chunks on each call, so
 * a changed stop text counts at once.
 */
#include "language/TabStopNavigator.h"

#include "helpers/app/DebugLog.h"
#include "language/Snippet.h"

#include <algorithm>

int TabStopNavigator::Count() const
{
    return m_snippet ? static_cast<int>(m_snippet->GetStopOrder().size()) : 0;
}

bool TabStopNavigator::HasNext() const
{
    // True on the last stop too: with two stops, Next can go from 1 to 2, where Current gives
    // null.
    return Count() > 0 && m_position < Count();
}

TabStop* TabStopNavigator::Next()
{
    if (!HasNext())
        return nullptr;
    ++m_position;
    return Current();
}

TabStop* TabStopNavigator::Current() const
{
    if (m_position < 0 || m_position >= Count())
        return nullptr;
    return m_snippet->GetStopOrder()[m_position];
}

bool TabStopNavigator::IsAtEnd() const
{
    const TabStop* current = Current();
    return !current || current->GetIndex() == 0;
}

bool TabStopNavigator::HasPrevious() const
{
    return m_position > 0 && Count() > 0;
}

TabStop* TabStopNavigator::Previous()
{
    if (!HasPrevious())
        return nullptr;
    // From past the end of three stops, 3 becomes 2, the last stop; an index beyond a shortened
    // order is pulled back likewise.
    m_position = std::min(m_position, Count()) - 1;
    return Current();
}

bool TabStopNavigator::IsCurrent(const TabStop* stop) const
{
    return stop && stop == Current();
}

int TabStopNavigator::OffsetOfCurrent() const
{
    const TabStop* current = Current();
    if (!current)
        return 0;
    size_t offset = 0;
    const auto& chunks = m_snippet->GetChunks();
    for (size_t i = 0; i < chunks.size(); ++i) {
        const SnippetChunk& chunk = chunks[i];
        if (!chunk.tabStop) {
            ModelDebugPrint("[DEBUG] Add text [" + std::to_string(i) + "] width => " +
                            std::to_string(chunk.text.size()));
            offset += chunk.text.size();
            continue;
        }
        ModelDebugPrint("Compare TabStop: " + chunk.tabStop->GetSource() + " <> " + current->GetSource());
        // Compares objects, not numbers: an earlier stop with the same number still adds its
        // width.
        if (chunk.tabStop == current) {
            ModelDebugPrint("The same");
            break;
        }
        ModelDebugPrint("[DEBUG] Add tab stop [" + std::to_string(i) + "] " + chunk.tabStop->GetClassName() + " " +
                        chunk.tabStop->GetText() + " => " + std::to_string(chunk.tabStop->GetText().size()));
        offset += chunk.tabStop->GetText().size();
    }
    return static_cast<int>(offset);
}
