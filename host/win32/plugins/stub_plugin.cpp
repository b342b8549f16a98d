// Stands in for a plugin whose library is not available to this build: it takes its registrar and
// registers nothing with it. The build compiles this file once per plugin, with
// KAVORIND_PLUGIN_ENTRY naming that plugin's registration function.
#include "plugin_registrars.h"

#ifndef KAVORIND_PLUGIN_ENTRY
#error "KAVORIND_PLUGIN_ENTRY must name the plugin's registration function"
#endif

#ifdef KAVORIND_PLUGIN_DLL
#define KAVORIND_PLUGIN_EXPORT __declspec(dllexport)
#else
#define KAVORIND_PLUGIN_EXPORT
#endif

extern "C" KAVORIND_PLUGIN_EXPORT void KAVORIND_PLUGIN_ENTRY(KavorindPluginRegistrarRef) {}
