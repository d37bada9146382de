#pragma once

// The portal's requests serve more than capture (the desktop's global shortcuts too), so they live
// with the desktop's services; captures reach them here as before.
#include "platform/desktop/portal_request.h"
