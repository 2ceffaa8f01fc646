/*
 * Caps how many distinct ids are admitted, remembering each new one it takes.
 */
#include "collect/counter_limit.h"

namespace collect
{

bool CounterLimit::admit(const QString &id)
{
    if (m_known.contains(id))
        return true;
    if (m_known.size() >= m_max)
        return false;
    m_known.insert(id);
    return true;
}

} // namespace collect
