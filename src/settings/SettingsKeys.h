#pragma once

/** The keys under which the user settings keep the routing mode and the three levels. */
inline constexpr const char* szVolumeMix = "VolumeMix";
inline constexpr const char* szVolumeChannel1 = "VolumeCh1";
inline constexpr const char* szVolumeChannel2 = "VolumeCh2";
inline constexpr const char* szStereoMode = "StereoMode";
