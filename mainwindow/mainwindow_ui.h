#pragma once
// The connection bar differs per program; each build uses its own form.
#if defined(ZIRVO_VARIANT_NET)
#include "ui_mainwindow_net.h"
#elif defined(ZIRVO_VARIANT_COM)
#include "ui_mainwindow_com.h"
#else
#include "ui_mainwindow_pcie.h"
#endif
