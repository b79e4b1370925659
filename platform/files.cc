// files.cc — (being written)
