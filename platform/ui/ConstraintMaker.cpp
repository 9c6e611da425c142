/*
 * Appends a fresh constraint line for each attribute call, then flattens every line's specs, in
 * call order, for the maker's view.
 */
#include "platform/ui/ConstraintMaker.h"

namespace platform {

Constraint &ConstraintMaker::start()
{
    m_lines.emplace_back();
    return m_lines.back();
}

QList<Constraint::Spec> ConstraintMaker::specs() const
{
    QList<Constraint::Spec> out;
    for (const Constraint &line : m_lines)
        out.append(line.specs(m_view));
    return out;
}

} // namespace platform
