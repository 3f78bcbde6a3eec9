"""The full set of a mode as the window and tamrinctl send it, lines of hex as
the amplifier's stand-in and the USB amplifier take them down: the mode
(parameter 8), then its levels (9 the mix; 10 and 11 the channels)."""


def stereo_mix_set(mix):
    return ["B0 63 01", "B0 62 08", "B0 06 00",
            "B0 63 01", "B0 62 09", f"B0 06 {mix:02X}"]


def split_set(channel1, channel2):
    return ["B0 63 01", "B0 62 08", "B0 06 01",
            "B0 63 01", "B0 62 0A", f"B0 06 {channel1:02X}",
            "B0 63 01", "B0 62 0B", f"B0 06 {channel2:02X}"]


# What a first run sends: Stereo Mix with the mix at 0.
STEREO_MIX_SET_AT_DEFAULTS = stereo_mix_set(0)

# A stored Split, the values as the settings file holds them in its order,
# where the tests of the amplifier coming and going start from; and its set.
STORED_SPLIT = {"VolumeMix": "4", "VolumeCh1": "2", "VolumeCh2": "6", "StereoMode": "0"}
SPLIT_SET = split_set(2, 6)
