#version 460 core
// Depth pass: the depth test writes the depth; there is no colour target.
void main() {
}
