// toolkit.cc — (being written)
