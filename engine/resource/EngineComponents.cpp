/*
 * Defines registration with an empty body, so calling it does nothing.
 */
#include "engine/resource/EngineComponents.h"

namespace engine {

void RegisterEngineComponents() {}

}  // namespace engine
