#pragma once
// Facts about the connected camera that are needed far from the reply that brought them. The reply
// parsers write them; pages, the control, the display windows and the recording classes read them.
// Process-wide, UI thread only, never reset.
#include <cstdint>

extern uint8_t g_SubStreamMode;          // 1: the second stream is H.264 ("h264", "jpeg", "disable"); 0: ("jpeg", "disable")
extern uint8_t g_MaxFrameRate;           // 25, 30, 50 or 60
extern uint8_t g_ModelType;              // model class (bits 12-15 of hsub)
extern uint8_t g_VideoDefaultsVariant;   // bits 8-11 of hsub
extern uint32_t g_CameraHttpPort;        // the camera's HTTP port (SD-card downloads)
extern uint32_t g_PlayMode;              // recording list type: 0 continuous, 1 event
extern uint8_t g_CameraPlayMode;         // the camera's own play mode as last reported
extern uint16_t TalkAudioPort;           // UDP port of the talk-back audio

// Cuts the device information's hsub value into the four capability globals.
void ApplyHsubCapabilities(uint32_t hsub);
