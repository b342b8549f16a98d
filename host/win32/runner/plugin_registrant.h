#pragma once

#include "kavorind_engine.h"

// Registers every plugin with the engine, in this order: deep links, file selection, the
// push-messaging kit's core plugin, secure storage, sharing, URL opening.
void RegisterAllPlugins(KavorindEngineRef engine);
