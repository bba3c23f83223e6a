#pragma once
// Every event primitive, for components that talk through a hub.
#include "game/core/Activity.h"
#include "game/core/Attempt.h"
#include "game/core/Callback.h"
#include "game/core/ET.h"
#include "game/core/Message.h"
#include "game/core/Value.h"
