"""A stored Split and the set the window sends for it to a port it opens:
where the tests of the amplifier coming and going, on Linux and under Wine,
start from."""

# The values as the settings file holds them, in its order.
STORED_SPLIT = {"VolumeMix": "4", "VolumeCh1": "2", "VolumeCh2": "6", "StereoMode": "0"}
SPLIT_SET = [
    "B0 63 01", "B0 62 08", "B0 06 01",  # (1, 8, 1) Split
    "B0 63 01", "B0 62 0A", "B0 06 02",  # (1, 10, 2)
    "B0 63 01", "B0 62 0B", "B0 06 06",  # (1, 11, 6)
]
