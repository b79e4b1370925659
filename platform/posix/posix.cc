// posix.cc — (being written)
