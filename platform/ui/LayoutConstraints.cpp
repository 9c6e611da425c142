#include "platform/ui/LayoutConstraints.h"

#include "platform/ui/View.h"

namespace platform {

LayoutConstraints::LayoutConstraints(View *view)
    : m_view(view)
{
}

void LayoutConstraints::resolveSubviews(View *superview)
{
    Q_UNUSED(superview);
}

} // namespace platform
