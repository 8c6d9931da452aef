// The vertex stage of the render target's passes drawn over the whole
// target: the corners come in clip space.

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;

void main()
{
    gl_Position = vec4(wk_position.xy, 0.0, 1.0);
}
#endif
