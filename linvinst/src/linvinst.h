// The class installer of the adapter class "ZelkorLinvane": its entry point, the
// installation and removal of adapters.
#pragma once

#include "linvhost/devinst.h"
#include "linvhost/types.h"

extern "C" {
// Exported as "CLASSINSTALL".
uint16_t CLASSINSTALL(uint16_t installTask, _DEVICE_INFO* lpdi);
}

uint16_t ClassInstall(uint16_t installTask, _DEVICE_INFO* lpdi);
uint16_t DoInstallAdapter(_DEVICE_INFO* lpdi);
uint16_t DoRemoveAdapter(_DEVICE_INFO* lpdi);
