// fake_platform.cc — (being written)
