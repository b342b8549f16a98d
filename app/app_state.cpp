#include "app_state.h"

std::unordered_map<std::type_index, QObject*>& AppState::holders() {
    static std::unordered_map<std::type_index, QObject*> map;
    return map;
}
