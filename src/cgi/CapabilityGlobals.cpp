/*
 * Gives the process-wide values their start settings, which stand until a camera reply overwrites
 * them, and unpacks one packed number into four of them.
 */
#include "cgi/CapabilityGlobals.h"

uint8_t g_SubStreamMode = 1;
uint8_t g_MaxFrameRate = 30;
uint8_t g_ModelType = 0;
uint8_t g_VideoDefaultsVariant = 0;
uint32_t g_CameraHttpPort = 80;
uint32_t g_PlayMode = 1;
uint8_t g_CameraPlayMode = 1;
uint16_t TalkAudioPort = 5000;

void ApplyHsubCapabilities(uint32_t hsub) {
    g_SubStreamMode = static_cast<uint8_t>(hsub & 0x3);
    // Bits 5-7 pick the rate: 0x40 gives 2, hence 50.
    switch ((hsub >> 5) & 0x7) {
        case 0: g_MaxFrameRate = 25; break;
        case 2: g_MaxFrameRate = 50; break;
        case 3: g_MaxFrameRate = 60; break;
        default: g_MaxFrameRate = 30; break;
    }
    g_VideoDefaultsVariant = static_cast<uint8_t>((hsub >> 8) & 0xF);
    g_ModelType = static_cast<uint8_t>((hsub >> 12) & 0xF);
}
