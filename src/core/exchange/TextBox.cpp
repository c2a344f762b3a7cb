/*
 * Draws revisions from one atomic counter; the first is 1, never Unknown.
 */
#include "TextBox.h"

#include <atomic>

TextBox::Revision TextBox::NextRevision()
{
    static std::atomic<Revision> last{Unknown};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
