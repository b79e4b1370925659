// settings.cc — (being written)
