#pragma once

#include "app/portal/ResponseErrorInfo.h"

#include <QVariant>
#include <functional>
#include <memory>

// The one callback of every portal operation, called once on the main thread:
//   status  200 success, 8888 success meaning "no account bound to this WeChat identity yet",
//           1 every failure;
//   data    the envelope's "data" member (invalid QVariant = nil) on 200 and 8888;
//   error   the error record on a failure, or null (also on a failure whose reply was JSON but
//           not an object).
using ResponseBlock = std::function<void(qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo> error)>;
