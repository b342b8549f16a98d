// The registration functions of the plugins the host registers with the engine. Five are plugin
// libraries beside the host (deep links, file selection, secure storage, sharing, URL opening);
// the push-messaging kit's core plugin is compiled into the host.
#pragma once

#include "kavorind_engine.h"

extern "C" {
void DeepLinksPluginRegisterWithRegistrar(KavorindPluginRegistrarRef registrar);
void FileSelectionPluginRegisterWithRegistrar(KavorindPluginRegistrarRef registrar);
void PushCorePluginRegisterWithRegistrar(KavorindPluginRegistrarRef registrar);
void SecureStoragePluginRegisterWithRegistrar(KavorindPluginRegistrarRef registrar);
void SharePluginRegisterWithRegistrar(KavorindPluginRegistrarRef registrar);
void UrlOpenerPluginRegisterWithRegistrar(KavorindPluginRegistrarRef registrar);
}
