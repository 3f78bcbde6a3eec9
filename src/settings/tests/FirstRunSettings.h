#pragma once

// The user settings file as a first run without any file leaves it, byte for byte.
inline const char* const firstRunFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                        "\r\n"
                                        "<PROPERTIES>\r\n"
                                        "  <VALUE name=\"VolumeMix\" val=\"0\"/>\r\n"
                                        "  <VALUE name=\"VolumeCh1\" val=\"0\"/>\r\n"
                                        "  <VALUE name=\"VolumeCh2\" val=\"0\"/>\r\n"
                                        "  <VALUE name=\"StereoMode\" val=\"1\"/>\r\n"
                                        "</PROPERTIES>\r\n";
