/*
 * Holds the one DisplaySettings instance that the player and the platform share.
 */
#include "platform/display_settings.h"

DisplaySettings gDisplay;
